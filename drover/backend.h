// The device back end of the driver: the one header through which the
// line-independent core of drover (spine, options, inputs, the build road
// and the pass command lines) reaches the back end of a device line.  The
// back end answers at fixed moments through operations of fixed names:
// start-up defaults and the device's spaces (driver), the memory spaces and
// linker classes (memclasses), the runtime start-up module (startup),
// configuration words (config) and interrupt vectors (interrupts), and the
// device options of every pass.
//
// The 12/14-bit back end is the library kv8drover_vyk; the core is
// kv8drover.  The core's own unit tests may link a fake back end instead
// (drover/tests/fake/), so that they run without either line.
#pragma once

#include "drover/config.h"
#include "drover/driver.h"
#include "drover/interrupts.h"
#include "drover/memclasses.h"
#include "drover/startup.h"
