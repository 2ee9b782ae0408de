// spawnt RUNS CMDFILE: each line of CMDFILE is a command (words separated by
// tabs); the commands run in turn, RUNS rounds, and for each the median wall
// time and the median CPU time (user + system) in microseconds and the median
// count of minor page faults are printed.
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
extern char **environ;
static int cmp(const void *a, const void *b) {
  double x = *(const double *)a, y = *(const double *)b;
  return x < y ? -1 : x > y;
}
int main(int argc, char **argv) {
  if (argc < 3) return 2;
  int runs = atoi(argv[1]);
  FILE *f = fopen(argv[2], "r");
  if (!f) return 2;
  char *cmds[64][32];
  int n = 0;
  char line[4096];
  while (n < 64 && fgets(line, sizeof line, f)) {
    line[strcspn(line, "\n")] = 0;
    int k = 0;
    for (char *w = strtok(strdup(line), "\t"); w && k < 31; w = strtok(NULL, "\t")) cmds[n][k++] = w;
    cmds[n][k] = NULL;
    if (k) n++;
  }
  double *wall = calloc((size_t)(n * runs), sizeof(double)), *cpu = calloc((size_t)(n * runs), sizeof(double));
  double *faults = calloc((size_t)(n * runs), sizeof(double));
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  for (int r = 0; r < runs; r++)
    for (int c = 0; c < n; c++) {
      struct timespec a, b;
      struct rusage ru;
      pid_t pid;
      int st;
      clock_gettime(CLOCK_MONOTONIC, &a);
      if (posix_spawn(&pid, cmds[c][0], &fa, NULL, cmds[c], environ) != 0) return 3;
      wait4(pid, &st, 0, &ru);
      clock_gettime(CLOCK_MONOTONIC, &b);
      wall[c * runs + r] = (double)(b.tv_sec - a.tv_sec) * 1e6 + (double)(b.tv_nsec - a.tv_nsec) / 1e3;
      cpu[c * runs + r] = (double)(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e6 +
                          (double)(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
      faults[c * runs + r] = (double)ru.ru_minflt;
    }
  for (int c = 0; c < n; c++) {
    qsort(wall + c * runs, (size_t)runs, sizeof(double), cmp);
    qsort(cpu + c * runs, (size_t)runs, sizeof(double), cmp);
    qsort(faults + c * runs, (size_t)runs, sizeof(double), cmp);
    printf("%.1f %.1f %.0f\n", wall[c * runs + runs / 2], cpu[c * runs + runs / 2], faults[c * runs + runs / 2]);
  }
  return 0;
}
