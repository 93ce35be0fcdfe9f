// quayside as its main runs it, for the signal test: started in the folder given first, it adds
// the text given second through its window once it is up, says "ready" on descriptor 3 and runs
// until a signal ends it.
#include <unistd.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>

#include "clients/quayside/Program.h"
#include "clients/quayside/QuaysideFrame.h"

int main(int argc, char** argv) {
  if (argc != 3 || ::chdir(argv[1]) != 0) return 2;
  QApplication app(argc, argv);
  const QString text = QString::fromUtf8(argv[2]);
  return quayside::RunQuayside(app, [&text](quayside::TQuaysideFrame& frame) {
    frame.View()->TextEdit()->setPlainText(text);
    frame.View()->AddButton()->click();
    (void)!::write(3, "ready", 5);
    ::close(3);
  });
}
