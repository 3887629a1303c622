// The guard of the libraries' C exports: an exception becomes the export's
// failure code, and standard error says which export, why and what it
// answered.
#include "platform/os/export_guard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

namespace vexo::os {
namespace {

// What the work wrote to standard error while it ran.
std::string standardErrorOf(const std::function<void()>& work) {
  std::fflush(stderr);
  std::FILE* capture = std::tmpfile();
  const int saved = ::dup(2);
  ::dup2(::fileno(capture), 2);
  work();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::string text;
  std::rewind(capture);
  for (int c; (c = std::fgetc(capture)) != EOF;) text += char(c);
  std::fclose(capture);
  return text;
}

TEST(ExportGuard, AnExceptionBecomesTheFailureCodeAndIsTold) {
  struct Case {
    const char* kind;
    std::function<int()> work;
    int answer;
    std::string told;
  } cases[] = {
      {"no failure", [] { return 7; }, 7, ""},
      {"std::exception", []() -> int { throw std::runtime_error("disco cheio"); }, -1,
       "FormataTX: falha interna (disco cheio); respondido -1\n"},
      {"unknown", []() -> int { throw 3; }, -1, "FormataTX: falha interna (exceção desconhecida); respondido -1\n"},
  };
  for (const Case& c : cases) {
    int answer = 0;
    const std::string told = standardErrorOf([&] { answer = guardedExport("FormataTX", -1, c.work); });
    EXPECT_EQ(answer, c.answer) << c.kind;
    EXPECT_EQ(told, c.told) << c.kind;
  }
  // An export that answers nothing only tells it.
  EXPECT_EQ(standardErrorOf([] { guardedExport("CloseFujitsu", [] { throw std::bad_alloc(); }); }),
            "CloseFujitsu: falha interna (std::bad_alloc); sem resposta\n");
}

}  // namespace
}  // namespace vexo::os
