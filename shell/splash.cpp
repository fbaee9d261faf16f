// The splash window with the generated logo.
#include "shell/splash.h"

#include <FL/Fl.H>

#include <memory>

#include "core/programtime.h"
#include "options/file.h"
#include "options/paths.h"
#include "saverwindow/app.h"
#include "saverwindow/form.h"

namespace {
class TfSplash : public TDForm {
 public:
  // Width and Height are read before the move empties Logo, because the base is initialised before
  // FLogo. Logo must not be null.
  explicit TfSplash(std::unique_ptr<TDBitmap> Logo) : TDForm(Logo->Width(), Logo->Height(), "fSplash"), FLogo(std::move(Logo)) {
    end();
    border(0);
    SetBackground(baUser);
  }
  void FormPaint() override { BackBitmap().Bmp(0, 0, FLogo.get(), ef16); }

 private:
  std::unique_ptr<TDBitmap> FLogo;
};

std::unique_ptr<TfSplash> splash;
uint32_t shownAt = 0;

void CloseCb(void*) { CloseSplash(); }
}  // namespace

void ShowSplash() {
  if (!ApplicationHasDisplay() || splash) return;
  std::string file = GraphDir + "Logo.png";
  if (!FileExists(file)) return;
  auto logo = std::make_unique<TDBitmap>();
  if (!logo->LoadFromFileEx(file) || logo->Empty()) return;
  splash = std::make_unique<TfSplash>(std::move(logo));
  splash->Center();
  splash->show();
  // Draws the window at once instead of waiting for the event loop.
  Fl::flush();
  shownAt = GetTickCount();
}

void CloseSplash() {
  // Cancels a pending timed close so that it cannot hit a splash shown later.
  Fl::remove_timeout(CloseCb);
  splash.reset();
}

bool SplashVisible() { return splash != nullptr; }

void CloseSplashWhenShownLongEnough() {
  if (!splash) return;
  // Unsigned subtraction stays right when the tick count wraps: 704 - 4294967000 gives 1000.
  uint32_t shown = GetTickCount() - shownAt;
  if (shown >= 2000)
    CloseSplash();
  else
    Fl::add_timeout((2000 - shown) / 1000.0, CloseCb);
}
