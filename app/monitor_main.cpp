// quabel-monitor's entry; everything it does is in RunMonitor.
#include "app/monitor_program.h"

int main(int argc, char** argv) { return app::RunMonitor(argc, argv); }
