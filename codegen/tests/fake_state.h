// The fake target's state, shared by its stand-in files.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct TargetState {
  std::vector<std::string> subOptions;
  int moduleEnds = 0;
  std::shared_ptr<void> progdata;  // the data-output stand-ins' state (fake_progdata.cpp)
};
