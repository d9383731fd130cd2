#include "window_harness.hpp"

#include <cstdlib>
#include <stdexcept>

namespace bench {

void use_offscreen_platform_unless_set() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }

WindowHarness::WindowHarness(int log_fd) : log_(log_fd), window_(std::make_unique<QWidget>()) {
    app_ = std::make_unique<FileRenamerApp>(*window_, dialogs, log_);
    window_->show();
}

WindowHarness::~WindowHarness() {
    app_.reset();
    window_.reset();
}

void WindowHarness::run(int mode, const std::string& dir) {
    const QString katalog = QString::fromStdString(dir);
    switch (mode) {
    case 1: app_->zmien_na_wzorzec_wykonawcy(katalog); return;
    case 2: app_->zmien_na_wzorzec_z_tagow(katalog); return;
    case 3: app_->zmien_na_male_litery(katalog); return;
    case 4: app_->zmien_na_wielkie_litery(katalog); return;
    }
    throw std::invalid_argument("no mode " + std::to_string(mode));
}

std::string opening_line(int mode, const std::string& dir) {
    switch (mode) {
    case 1: return "Rozpoczynam zmianę nazw w katalogu: " + dir;
    case 2: return "Rozpoczynam zmianę nazw na podstawie tagów ID3 w katalogu: " + dir;
    case 3: return "Rozpoczynam zmianę wszystkich nazw na małe litery w katalogu: " + dir;
    case 4: return "Rozpoczynam zmianę wszystkich nazw na wielkie litery w katalogu: " + dir;
    }
    throw std::invalid_argument("no mode " + std::to_string(mode));
}

QString completion_text(std::size_t count) {
    return QStringLiteral("Zakończono zmianę nazw. Zmieniono %1 plików.").arg(count);
}

}  // namespace bench
