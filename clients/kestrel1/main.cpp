// kestrel1: the demo client of the sending library.
#include <QApplication>

#include "Form1.h"
#include "MessageService.h"
#include "platform/qt/ChineseQt.h"
#include "platform/qt/KeyboardFocus.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  platform::UseChineseQt(app);
  platform::UseKeyboardFocus(app);
  kestrel1::TMessageBoxService messages;
  // The library is only named here: the first button click loads it, so a missing library shows as
  // a message box, not a failed start.
  kestrel1::TForm1 form(kestrel1::LibraryName, messages);
  form.show();
  return app.exec();
}
