# Writes a database script into a C++ source, so the programs carry it.
# NAME is the constant's name (kStationScript unless given).
if(NOT NAME)
  set(NAME kStationScript)
endif()
get_filename_component(script ${INPUT} NAME)
file(READ ${INPUT} content)
file(WRITE ${OUTPUT} "// Generated from db/${script} at build time.\nnamespace vexo::db {\nextern const char* const ${NAME};\nconst char* const ${NAME} = R\"vexosql(${content})vexosql\";\n}  // namespace vexo::db\n")
