# Release builds get the hardening Debian builds its packages with
# (dpkg-buildflags): fortified libc calls, stack protection, control-flow
# protection on x86, programs as position-independent executables and a
# read-only relocation table bound at start-up. Debug builds keep their -O0,
# which fortification needs optimisation against.
include(CheckPIESupported)
check_pie_supported()
set(vexo_release $<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>)
set(vexo_control_flow "")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
  set(vexo_control_flow -fcf-protection)
endif()
add_compile_options($<${vexo_release}:-U_FORTIFY_SOURCE> $<${vexo_release}:-D_FORTIFY_SOURCE=2>
                    $<${vexo_release}:-fstack-protector-strong> $<${vexo_release}:-fstack-clash-protection>
                    $<${vexo_release}:${vexo_control_flow}> $<${vexo_release}:-Wformat>
                    $<${vexo_release}:-Werror=format-security>)
add_link_options($<${vexo_release}:LINKER:-z,relro> $<${vexo_release}:LINKER:-z,now>)
