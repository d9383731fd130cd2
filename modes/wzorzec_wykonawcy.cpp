// Mode 1, "087 [Zespół Testowy] Pierwsza piosenka.mp3" ->
// "ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3": the window's texts around the run
// in core/run. A failure is handled per rename there and the run goes on.
#include <string>

#include "app/file_renamer_app.hpp"
#include "core/log/log_texts.hpp"
#include "core/run/run_context.hpp"

void FileRenamerApp::zmien_na_wzorzec_wykonawcy(const QString& katalog) {
    begin_run(katalog, renamer::kPerformerPatternLog.opening_line, QStringLiteral("Status: Trwa zmiana nazw..."));
    const std::string path = directory_bytes(katalog);
    complete_run(renamer::rename_by_performer_pattern(run_context(path)));
}
