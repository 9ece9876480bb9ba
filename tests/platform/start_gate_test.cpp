#include "src/platform/start_gate.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ve {
namespace {

TEST(StartGate, CallsWaitForTheStartAndThenRunInTheOrderTheyCame) {
  platform::StartGate gate;
  std::vector<std::string> ran;
  gate.pass([&] { ran.push_back("first"); });
  // A call that holds what only it may own (a reply) waits as well.
  auto reply = std::make_unique<std::string>("second");
  gate.pass([&, reply = std::move(reply)] {
    ran.push_back(*reply);
    // One that comes while the waiting ones run goes after them, not before.
    gate.pass([&] { ran.push_back("during"); });
  });
  gate.pass([&] { ran.push_back("third"); });
  EXPECT_TRUE(ran.empty()) << "a call ran before the start had finished";

  gate.open();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third", "during"}));

  gate.pass([&] { ran.push_back("after"); });
  EXPECT_EQ(ran.back(), "after") << "a call after the start must run at once";
}

}  // namespace
}  // namespace ve
