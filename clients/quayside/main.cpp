// Quayside, the station display client. Its files are those of the folder it starts in.
#include <QApplication>

#include "clients/quayside/Program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return quayside::RunQuayside(app);
}
