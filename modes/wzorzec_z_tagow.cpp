// Names from the ID3 performer and title, with a same-named PNG carried along.
#include "app/file_renamer_app.hpp"

void FileRenamerApp::zmien_na_wzorzec_z_tagow(const QString& katalog) { (void)katalog; }
