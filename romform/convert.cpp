// Steps 9 and 10 of the main routine: the record loop and the output step.
#include "romform/convert.h"

#include "romform/hexout.h"
#include "romform/reader.h"
#include "romform/run.h"

void romform_convert(FILE *in) {
  read_object(in);
  write_image();
}
