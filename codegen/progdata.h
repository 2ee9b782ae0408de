// The state and operations of program data: compiler-made symbols, label numbers, strings, initialised data, pragma records, the pointer graph.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/model.h"

struct CodeGen;

// Held by the run's context as CodeGen::data.
struct DataState {};
