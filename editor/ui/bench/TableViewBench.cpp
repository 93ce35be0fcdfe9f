// The table editor's view repainted offscreen: its viewport 64 x 48 pixels at the top-left of a
// table file of the tests' fixtures, drawn again in full each time (the table's drawing and the
// copy to Qt), as its paint event does.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QWindow>
#include <string>

#include "editor/ui/TableView.h"
#include "model/objects/TableReport.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/MemoryStream.h"

namespace {

void RepaintTableView(benchmark::State& state, const char* name) {
  std::string bytes;
  platform::TMemoryStream stream;
  model::TTableReport table(nullptr);
  if (!platform::ReadWholeFile(std::string(TABLE_FIXTURES) + "/" + name, bytes) ||
      !stream.Write(bytes.data(), bytes.size())) {
    state.SkipWithError("fixture missing");
    return;
  }
  stream.SetPosition(0);
  if (table.LoadFromStream(stream) != model::TTableLoad::Loaded) {
    state.SkipWithError("the table does not load");
    return;
  }
  editor::ui::TTableView view;
  view.SetTable(&table);
  view.show();
  // The viewport takes 64 x 48 once the view is laid out around it.
  view.resize(view.size() + (QSize(64, 48) - view.viewport()->size()));
  for (int i = 0; i < 1000 && !(view.windowHandle() && view.windowHandle()->isExposed()); ++i)
    QCoreApplication::processEvents();
  if (!view.windowHandle() || !view.windowHandle()->isExposed() || view.viewport()->size() != QSize(64, 48)) {
    state.SkipWithError("the view was never shown at its size");
    return;
  }
  for (auto _ : state) view.viewport()->repaint();
  view.SetTable(nullptr);
}
BENCHMARK_CAPTURE(RepaintTableView, LongTextFont2048, "table_long_text_font2048.Tab")->Unit(benchmark::kMillisecond);

}  // namespace
