// The state and operations of the whole-program pass: placement, frames, stack models, known-state facts, reports, switch planning, SDB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/model.h"

struct CodeGen;

// Held by the run's context as CodeGen::whole.
struct WholeState {};
