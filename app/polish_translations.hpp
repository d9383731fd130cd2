#pragma once
class QCoreApplication;

// Loads Qt's own Polish translations (qtbase_pl) from the path Qt reports, so
// that the directory chooser and the boxes' buttons speak Polish like the
// window. Returns whether they were found.
bool install_polish_qt_translations(QCoreApplication& application);
