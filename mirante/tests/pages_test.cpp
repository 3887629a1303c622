// The web monitor's pieces without a server: period checks, escaping,
// session ids, the session lock and the session registry's ceiling and
// time-out.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <atomic>
#include <set>
#include <thread>

#include "mirante/html.h"
#include "mirante/period.h"
#include "mirante/session_registry.h"
#include "mirante/tests/mirante_fixture.h"

namespace vexo::mirante {
namespace {

using namespace std::chrono_literals;

TEST(Period, TypedDatesAreCheckedInOrder) {
  struct Case {
    const char* initial;
    const char* final;
    QString alert;
  } cases[] = {
      {"01/03/2024", "31/03/2024", {}},
      {"15/03/2024", "15/03/2024", {}},  // one day
      {"1/3/24", "2/3/24", {}},
      {"31/02/2024", "01/03/2024", kInitialDateInvalid},
      {"hoje", "xx", kInitialDateInvalid},  // the initial date is checked first
      {"01/03/2024", "32/03/2024", kFinalDateInvalid},
      {"01/03/2024", "", kFinalDateInvalid},
      {"01/12/2024", "30/11/2024", kFinalBeforeInitial},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.initial) + " - " + c.final);
    const PeriodCheck check = checkPeriod(c.initial, c.final);
    EXPECT_EQ(check.alert, c.alert);
    EXPECT_EQ(check.period.has_value(), c.alert.isEmpty());
  }
}

TEST(Period, RunsFromMidnightToTheEndOfTheLastDay) {
  const Period p = *checkPeriod("01/03/2024", "31/03/2024").period;
  const db::Params params = p.params();
  EXPECT_EQ(params.find("DATA_INI")->toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
  EXPECT_EQ(params.find("DATA_FIM")->toString(), "2024-03-31 23:59:59.9999");
}

TEST(Html, EscapesEveryMarkupCharacter) {
  EXPECT_EQ(html::escape(u"<script>alert('x')</script> & \"y\""),
            "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;y&quot;");
  EXPECT_EQ(html::escape(u"JOSÉ DA SILVA"), "JOSÉ DA SILVA");
  const std::string page = html::document({"t", {"Data \"Inicial\" <Inválida>"}}, "");
  EXPECT_NE(page.find("data-msg=\"Data &quot;Inicial&quot; &lt;Inválida&gt;\""), std::string::npos);
}

TEST(SessionIds, AreLongRandomHexadecimal) {
  static const QRegularExpression form(QStringLiteral("^[0-9a-f]{64}$"));
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string id = newSessionId();
    EXPECT_TRUE(form.match(QString::fromStdString(id)).hasMatch()) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(SessionLock, OneSessionServesOneRequestAtATime) {
  TUserSession session("s");
  std::atomic<int> inside{0}, most{0};
  auto request = [&] {
    for (int i = 0; i < 200; ++i) {
      TUserSession::Serving serving(session);
      EXPECT_EQ(&TUserSession::current(), &session);
      most = std::max(most.load(), ++inside);
      std::this_thread::yield();
      --inside;
    }
  };
  std::thread a(request), b(request), c(request);
  a.join(), b.join(), c.join();
  EXPECT_EQ(most.load(), 1);
  EXPECT_EQ(TUserSession::currentOrNull(), nullptr);
}

TEST(SessionRegistry, StopsAtTheCeilingAndEndsIdleSessions) {
  testing::TestClock steady;
  SessionRegistry registry(2, 10min, [&] { return steady.now(); });
  std::string first, second;
  {
    auto a = registry.create();
    auto b = registry.create();
    ASSERT_TRUE(a && b);
    first = a->session().id();
    second = b->session().id();
    EXPECT_EQ(registry.create(), nullptr);  // the ceiling
  }
  steady.advance(9min);
  registry.hold(second);
  steady.advance(1min);
  {
    auto held = registry.hold(first);  // a request under way keeps its session
    steady.advance(1h);
    EXPECT_EQ(registry.reapExpired(), 1);  // only the other one, idle for an hour
    EXPECT_EQ(&held->session(), &TUserSession::current());
  }
  EXPECT_EQ(registry.hold(second), nullptr);
  EXPECT_EQ(registry.count(), 1);
  EXPECT_NE(registry.create(), nullptr);  // room again
  steady.advance(10min);
  EXPECT_EQ(registry.reapExpired(), 2);
  EXPECT_EQ(registry.count(), 0);
}

// At the ceiling a session that searched gives way once idle for the
// limit, the one idle longest first; one serving a request or a search
// (held) never does, however long it has been.
TEST(SessionRegistry, AtTheCeilingTheSessionIdleLongestGivesWayButNeverOneInUse) {
  testing::TestClock steady;
  SessionRegistry registry(
      2, 10min, [&] { return steady.now(); }, 0, 1min, 1min);
  std::string first, second;
  {
    auto a = registry.create("a");
    auto b = registry.create("b");
    a->session().beginSearch();
    b->session().beginSearch();
    first = a->session().id();
    second = b->session().id();
  }
  auto searching = registry.hold(first);
  auto lease = registry.lease(*searching);
  searching.reset();  // the search goes on under its lease
  steady.advance(59s);
  EXPECT_FALSE(registry.admits("c"));
  EXPECT_EQ(registry.create("c"), nullptr);
  steady.advance(1s);
  EXPECT_TRUE(registry.admits("c"));
  EXPECT_EQ(registry.count(), 2);  // asking ended nothing
  auto third = registry.create("c");
  ASSERT_NE(third, nullptr);
  EXPECT_TRUE(registry.exists(first));
  EXPECT_FALSE(registry.exists(second));
  ASSERT_TRUE(registry.ended(second));
  EXPECT_EQ(registry.ended(second)->reason, EndedSession::Reason::GaveWay);
  third.reset();
  steady.advance(1h);
  EXPECT_NE(registry.create("d"), nullptr);  // the third gives way
  EXPECT_TRUE(registry.exists(first));       // the search under way keeps its session
}

}  // namespace
}  // namespace vexo::mirante
