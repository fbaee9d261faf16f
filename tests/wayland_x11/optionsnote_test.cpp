// The idle watcher's options dialog in a Wayland session says where the idle time comes from,
// and that a compositor without an idle protocol leaves only the X server's idle time.
#include <gtest/gtest.h>

#include "saverwindow/app.h"
#include "saverwindow/optionsdlg.h"
#include "shell/daemon.h"
#include "shell/idlesource.h"
#include "standin.h"
#include "testsupport.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>

TEST(IdleWatcherOptions, DialogNoteSaysWhereTheIdleTimeComesFrom) {
  TTempDir dir;
  TStandInCompositor ext(dir.File("wl-ext"), {true, true, true});
  TStandInCompositor kde(dir.File("wl-kde"), {false, true, true});
  TStandInCompositor none(dir.File("wl-none"), {false, false, true});
  struct TCase {
    std::string Display, Type, Says;
  } cases[] = {
      {"", "", ""},  // an X11 session: nothing to say
      {ext.Socket(), "", "from the compositor (ext_idle_notifier_v1)."},
      {kde.Socket(), "wayland", "from the compositor (org_kde_kwin_idle)."},
      {none.Socket(), "", "offers no idle notification (neither ext_idle_notifier_v1 nor org_kde_kwin_idle). " +
                              std::string(X11FallbackWarning)},
      {dir.File("wl-missing"), "", "cannot be reached"},
  };
  for (const TCase& c : cases) {
    if (c.Display.empty()) unsetenv("WAYLAND_DISPLAY"); else setenv("WAYLAND_DISPLAY", c.Display.c_str(), 1);
    if (c.Type.empty()) unsetenv("XDG_SESSION_TYPE"); else setenv("XDG_SESSION_TYPE", c.Type.c_str(), 1);
    const std::string note = IdleSourceNote();
    if (c.Says.empty())
      EXPECT_EQ(note, "");
    else
      EXPECT_NE(note.find(c.Says), std::string::npos) << note;
  }
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("XDG_SESSION_TYPE");

  // The dialog shows the note between the options and its buttons, grown to hold it.
  InitializeApplication();
  ASSERT_TRUE(ApplicationHasDisplay()) << "needs a display (run under Xvfb)";
  ReadDaemonOptions();
  const std::string text = "This Wayland compositor offers no idle notification (neither ext_idle_notifier_v1 nor "
                           "org_kde_kwin_idle). " + std::string(X11FallbackWarning);
  TfOptions plain(DaemonOptions, DaemonOptionCount, DaemonParams, nullptr, {});
  TfOptions dlg(DaemonOptions, DaemonOptionCount, DaemonParams, nullptr, {});
  dlg.SetNote(text);
  EXPECT_EQ(plain.FindComponent("LabelNote"), nullptr);
  auto* box = dynamic_cast<Fl_Box*>(dlg.FindComponent("LabelNote"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(std::string(box->label()), text);
  // Wrapped to the dialog's width: more than one line, inside the dialog.
  EXPECT_GT(box->h(), 2 * box->labelsize());
  EXPECT_LE(box->x() + box->w(), dlg.w());
  const Fl_Widget* lastEditor = dlg.Editor(DaemonOptionCount - 1);
  EXPECT_GE(box->y(), lastEditor->y() + lastEditor->h());
  EXPECT_GE(dlg.ButtonOk()->y(), box->y() + box->h());
  EXPECT_EQ(dlg.h() - plain.h(), dlg.ButtonOk()->y() - plain.ButtonOk()->y());
  EXPECT_LE(dlg.ButtonOk()->y() + dlg.ButtonOk()->h(), dlg.h());
}
