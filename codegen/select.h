// The state and operations of the code selector: memo of failed matches, depth, register tables and classes, predicates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/model.h"

struct CodeGen;

// Held by the run's context as CodeGen::sel.
struct SelectState {};
