// The state and operations of the template expander: pending offset and byte count, line comment, incstack.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/model.h"

struct CodeGen;

// Held by the run's context as CodeGen::tmpl.
struct TemplateState {};
