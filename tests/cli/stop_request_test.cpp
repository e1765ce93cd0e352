#include "cli/stop_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/catalog_keys.h"

namespace {

// One thing that happens to the stop requests, at a time in ms.
struct Step {
  enum What { Begin, End, CtrlC, Other } what;
  std::uint64_t atMs;
  // For CtrlC and Other: what is seen right after.
  enum Seen { Nothing, Stops, Asks, EndsBench } seen;
};

const char* SeenName(Step::Seen seen) {
  switch (seen) {
    case Step::Stops:
      return "stops";
    case Step::Asks:
      return "asks";
    case Step::EndsBench:
      return "ends the bench after it";
    case Step::Nothing:
      break;
  }
  return "nothing";
}

}  // namespace

// Sequences of requests, with and without a terminal, in and out of a transfer, for one flash
// and a bench: the 5 s window seen at its edges, without waiting for it.
TEST(StopRequests, ASequenceOfRequestsStopsAsksOrEndsTheBench) {
  using S = Step;
  const struct {
    const char* name;
    bool terminal;
    bool bench;
    std::vector<Step> steps;
  } cases[] = {
      {"no terminal: the first stops",
       false,
       false,
       {{S::Begin, 0, S::Nothing}, {S::CtrlC, 1000, S::Stops}}},
      {"no terminal, bench: the first stops",
       false,
       true,
       {{S::Begin, 0, S::Nothing}, {S::CtrlC, 1000, S::Stops}}},
      {"before the transfer: stops", true, false, {{S::CtrlC, 1000, S::Stops}}},
      {"after the transfer: stops",
       true,
       false,
       {{S::Begin, 0, S::Nothing}, {S::End, 500, S::Nothing}, {S::CtrlC, 1000, S::Stops}}},
      {"a second within 5 s stops",
       true,
       false,
       {{S::Begin, 0, S::Nothing}, {S::CtrlC, 1000, S::Asks}, {S::CtrlC, 3000, S::Stops}}},
      {"a second at 5 s exactly stops",
       true,
       false,
       {{S::Begin, 0, S::Nothing}, {S::CtrlC, 1000, S::Asks}, {S::CtrlC, 6000, S::Stops}}},
      {"a second after 5 s asks again, and a third within 5 s of that stops",
       true,
       false,
       {{S::Begin, 0, S::Nothing},
        {S::CtrlC, 1000, S::Asks},
        {S::CtrlC, 6001, S::Asks},
        {S::CtrlC, 10500, S::Stops}}},
      {"the window runs from the question, not from the last request",
       true,
       false,
       {{S::Begin, 0, S::Nothing},
        {S::CtrlC, 1000, S::Asks},
        {S::CtrlC, 7000, S::Asks},
        {S::CtrlC, 12001, S::Asks}}},
      {"a request timed before the question (two racing) stops",
       true,
       false,
       {{S::Begin, 0, S::Nothing}, {S::CtrlC, 5000, S::Asks}, {S::CtrlC, 4990, S::Stops}}},
      {"SIGTERM, SIGHUP, Ctrl+Break stop at once, also after a question",
       true,
       false,
       {{S::Begin, 0, S::Nothing},
        {S::Other, 100, S::Stops},
        {S::CtrlC, 200, S::Asks},
        {S::Other, 300, S::Stops}}},
      {"a new transfer asks anew",
       true,
       false,
       {{S::Begin, 0, S::Nothing},
        {S::CtrlC, 1000, S::Asks},
        {S::End, 1500, S::Nothing},
        {S::Begin, 1600, S::Nothing},
        {S::CtrlC, 2000, S::Asks}}},
      {"bench: the first ends the bench after this receiver, a second much later stops",
       true,
       true,
       {{S::Begin, 0, S::Nothing}, {S::CtrlC, 1000, S::EndsBench}, {S::CtrlC, 60000, S::Stops}}},
      {"bench: between receivers the first stops",
       true,
       true,
       {{S::Begin, 0, S::Nothing}, {S::End, 500, S::Nothing}, {S::CtrlC, 1000, S::Stops}}},
      {"bench: SIGTERM during a transfer stops",
       true,
       true,
       {{S::Begin, 0, S::Nothing}, {S::Other, 1000, S::Stops}}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    std::atomic<bool> stop{false};
    StopRequests requests(stop);
    requests.SetCanAsk(each.terminal);
    requests.SetBench(each.bench);
    for (const Step& step : each.steps) {
      if (step.what == S::Begin) {
        requests.TransferBegins();
        continue;
      }
      if (step.what == S::End) {
        requests.TransferEnds();
        continue;
      }
      const bool endAskedBefore = requests.BenchEndAsked();
      requests.OnRequest(
          step.what == S::CtrlC ? StopRequestKind::Interrupt : StopRequestKind::Other, step.atMs);
      const bool stopped = stop.exchange(false);
      const char* const note = requests.TakeNoteKey();
      const std::string key = note != nullptr ? note : "";
      Step::Seen seen = Step::Nothing;
      if (stopped && note == nullptr) {
        seen = Step::Stops;
      } else if (!stopped && key == KEY_STOP_ASKS && !requests.BenchEndAsked()) {
        seen = Step::Asks;
      } else if (!stopped && key == KEY_BENCH_ENDS_AFTER_RECEIVER && !endAskedBefore &&
                 requests.BenchEndAsked()) {
        seen = Step::EndsBench;
      }
      EXPECT_STREQ(SeenName(seen), SeenName(step.seen)) << "at " << step.atMs << " ms";
    }
  }
}

// The note is taken once however many questions came since, and only for questions.
TEST(StopRequests, TheNoteIsTakenOnceForTheQuestionsSinceTheLastLook) {
  std::atomic<bool> stop{false};
  StopRequests requests(stop);
  requests.SetCanAsk(true);
  requests.TransferBegins();
  EXPECT_EQ(requests.TakeNoteKey(), nullptr);
  requests.OnRequest(StopRequestKind::Interrupt, 1000);
  requests.OnRequest(StopRequestKind::Interrupt, 7000);
  EXPECT_STREQ(requests.TakeNoteKey(), KEY_STOP_ASKS);
  EXPECT_EQ(requests.TakeNoteKey(), nullptr);
  requests.OnRequest(StopRequestKind::Interrupt, 8000);
  EXPECT_TRUE(stop.load());
  EXPECT_EQ(requests.TakeNoteKey(), nullptr);
}
