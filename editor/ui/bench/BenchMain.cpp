// The Qt benchmarks' main: one application object for the whole program, offscreen unless the
// environment says otherwise, made before the first benchmark and gone before main returns
// (one destroyed after main, with Qt's own statics already gone, crashed on exit).
#include <benchmark/benchmark.h>

#include "editor/ui/Corvane.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  editor::ui::TGuiApplication application(argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
