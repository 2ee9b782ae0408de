// The conversion once the files are open: the record loop over the object,
// then the output step.
#include "romform/convert.h"

#include "romform/hexout.h"
#include "romform/reader.h"
#include "romform/run.h"

void romform_convert(RunState &run, FILE *in) {
  read_object(run, in);
  write_image(run);
}
