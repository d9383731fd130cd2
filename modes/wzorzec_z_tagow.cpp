// Mode 2, names from the ID3 performer and title with a same-named PNG
// carried along: the window's texts around the run in core/run. A failure is
// handled per file there: it is logged and the run goes on.
#include <string>

#include "app/file_renamer_app.hpp"
#include "core/log/log_texts.hpp"
#include "core/run/run_context.hpp"

void FileRenamerApp::zmien_na_wzorzec_z_tagow(const QString& katalog) {
    begin_run(katalog, renamer::kId3TagsLog.opening_line,
              QStringLiteral("Status: Trwa zmiana nazw na podstawie tagów..."));
    const std::string path = directory_bytes(katalog);
    complete_run(renamer::rename_from_id3_tags(run_context(path)));
}
