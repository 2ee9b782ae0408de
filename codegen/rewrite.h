// The state and operations of the tree passes: transformation, the rewriter and its rule families, rewrite by pattern, delays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/model.h"

struct CodeGen;

// Held by the run's context as CodeGen::rw.
struct RewriteState {};
