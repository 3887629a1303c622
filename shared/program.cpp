/*
 * Keeps an atomic pointer to the running program's profile, an empty default until set; a profile
 * that is set must outlive every later read.
 */
#include "shared/program.h"

#include <atomic>

namespace vexo {
namespace {
const ProgramProfile kNone{};
std::atomic<const ProgramProfile*> current{&kNone};
}  // namespace

void setCurrentProgram(const ProgramProfile& program) { current = &program; }
const ProgramProfile& currentProgram() { return *current; }

}  // namespace vexo
