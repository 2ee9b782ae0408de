// The road of one build (build.cpp): the passes in their order over the
// input lists, from preprocessing to the output files.
#pragma once

// One whole build; the passes it runs count in drv.failedPasses.
void run_build();
