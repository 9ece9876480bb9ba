// Replies that write down how, with what and on which thread each call was answered,
// in the order the answers arrive; a reply dropped unanswered is written down too.
#pragma once
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "src/platform/shell.hpp"

namespace ve::testing {

struct CallAnswer {
  enum class Kind { Resolved, Rejected, Dropped };
  std::string tag;
  Kind kind;
  std::string json;
  std::thread::id thread;
};

class ReplyLog {
 public:
  std::unique_ptr<platform::Reply> reply(std::string tag = "call") {
    return std::make_unique<LoggedReply>(state_, std::move(tag));
  }

  // Waits (bounded) until `count` answers have arrived.
  bool wait_for(std::size_t count) const {
    std::unique_lock lock(state_->m);
    return state_->cv.wait_for(lock, std::chrono::seconds(10), [&] { return state_->answers.size() >= count; });
  }

  std::vector<CallAnswer> answers() const {
    std::lock_guard lock(state_->m);
    return state_->answers;
  }

  // Every answer so far as "resolve <json>", "reject <json>" or "dropped", joined
  // by " | "; a single call answered once reads as one of them.
  std::string outcome() const {
    std::string text;
    for (const auto& a : answers()) {
      if (!text.empty()) text += " | ";
      text += a.kind == CallAnswer::Kind::Resolved   ? "resolve " + a.json
              : a.kind == CallAnswer::Kind::Rejected ? "reject " + a.json
                                                     : std::string("dropped");
    }
    return text;
  }

 private:
  struct State {
    mutable std::mutex m;
    std::condition_variable cv;
    std::vector<CallAnswer> answers;
  };

  class LoggedReply : public platform::Reply {
   public:
    LoggedReply(std::shared_ptr<State> state, std::string tag) : state_(std::move(state)), tag_(std::move(tag)) {}
    ~LoggedReply() override {
      if (!answered_) record(CallAnswer::Kind::Dropped, "");
    }
    void resolve(std::string json) override { record(CallAnswer::Kind::Resolved, std::move(json)); }
    void reject(std::string json) override { record(CallAnswer::Kind::Rejected, std::move(json)); }

   private:
    void record(CallAnswer::Kind kind, std::string json) {
      answered_ = true;
      std::lock_guard lock(state_->m);
      state_->answers.push_back({tag_, kind, std::move(json), std::this_thread::get_id()});
      state_->cv.notify_all();
    }
    std::shared_ptr<State> state_;
    std::string tag_;
    bool answered_ = false;
  };

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace ve::testing
