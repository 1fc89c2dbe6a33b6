// A component that writes every hook call into a shared list, for checking
// the order of the frame loop against a table.
#pragma once

#include "platform/scene.h"

#include <string>
#include <vector>

namespace testing_support {

class Recorder : public engine::Component {
 public:
  Recorder(std::vector<std::string>& events, std::string name) : events_(events), name_(std::move(name)) {}

  void awake() override { add("awake"); }
  void start() override { add("start"); }
  void on_enable() override { add("enable"); }
  void on_disable() override { add("disable"); }
  void on_destroy() override { add("destroy"); }
  void update() override { add("update"); }
  void fixed_update() override { add("fixed"); }
  void late_update() override { add("late"); }

 private:
  void add(const char* hook) { events_.push_back(name_ + ":" + hook); }
  std::vector<std::string>& events_;
  std::string name_;
};

}  // namespace testing_support
