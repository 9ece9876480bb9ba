// Calling a page service as the bridge does and waiting for its answer, which
// may come from a task thread.
#pragma once
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "src/platform/shell.hpp"

namespace ve::testing {

struct Answer {
  bool resolved = false;
  nlohmann::json value;  // the resolved value, or what the call was rejected with
};

class AnswerBox {
 public:
  void put(Answer a) {
    std::lock_guard lock(m_);
    if (!answer_) answer_ = std::move(a);
    cv_.notify_all();
  }
  std::optional<Answer> wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_);
    cv_.wait_for(lock, limit, [&] { return answer_.has_value(); });
    return answer_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::optional<Answer> answer_;
};

class BoxReply : public platform::Reply {
 public:
  explicit BoxReply(std::shared_ptr<AnswerBox> box) : box_(std::move(box)) {}
  ~BoxReply() override {
    if (!answered_) box_->put({false, "the call ended without an answer"});
  }
  void resolve(std::string json) override { answer(true, json); }
  void reject(std::string json) override { answer(false, json); }

 private:
  void answer(bool ok, const std::string& json) {
    if (answered_) return;
    answered_ = true;
    box_->put({ok, nlohmann::json::parse(json)});
  }
  std::shared_ptr<AnswerBox> box_;
  bool answered_ = false;
};

// The answer, or a rejection saying none came in time.
inline Answer call_service(platform::PageService& service, platform::App& app, std::string_view command,
                           const nlohmann::json& args = nlohmann::json::object(),
                           std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  auto box = std::make_shared<AnswerBox>();
  service.call(app, command, args, std::make_unique<BoxReply>(box));
  if (auto a = box->wait(limit)) return *a;
  return {false, "no answer in time"};
}

}  // namespace ve::testing
