// The Pictures saver: options, the picture list it shares with the program, the three phases
// of a change (moving in, settling, showing) and the textured quad.
#include "savers/pictures.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "bitmap/codec.h"
#include "core/programtime.h"
#include "core/random.h"
#include "options/file.h"
#include "options/inifile.h"
#include "options/paths.h"
#include "platform/platform.h"
#include "saverwindow/runmode.h"
#include "savers/savermode.h"
#include "services/messages.h"

TOption PictureOptions[PictureOptionCount] = {
    {"", vsDirectory, {}, 0, 0, 0, ""},
    {"", vsButton, {}, 0, 0, 0, ""},
    {"", vsButton, {}, 0, 0, 0, ""},
    {"", vsCombo, {}, 0, 0, 4, ""},  // the captions are made from the rule names below
    {"", vsTime, {}, 2000, 0, 86399999, ""},
    {"", vsTime, {}, 500, 0, 86399999, ""},
};
TParam PictureParams[PictureOptionCount];
int8_t DirX = -1, DirY = -1;

namespace {
// Rendered to files, a Pictures saver reads each picture before its frame and writes no settings
// or usage file. The picture list is shared by the windows: the last one frees it (the Pictures
// savers have saved it already).
TSaverRegistrar picturesReg({.Mode = smPictures,
                             .Maker = [] { return std::unique_ptr<TSaver>(new TPicturesSaver); },
                             .BoxedOverlay = true,
                             .RenderFolder = true,
                             .RenderPrepare = [](const TRenderSetup& S) { BeginPicturesRender(S.Folder); },
                             .RenderCleanup = EndPicturesRender,
                             .ReleaseShared = FreePicturesFileList});

// Names, the rule captions ("Least Used", "Least Used Time", …) and the defaults, once at start.
struct TPictureOptionsInit {
  TPictureOptionsInit() {
    InitOptionNames(PictureOptionTypeInfo, PictureOptions, PictureOptionCount - 1);
    std::string items;
    for (int32_t i = 0; i < FileChangeCount; ++i) items += (i ? "\t" : "") + CaptionFromEnumName(FileChangeNames[i]);
    PictureOptions[doChangeType].DefaultStr = items;
    DefaultOptions(PictureOptions, PictureOptionCount, PictureParams);
  }
} pictureOptionsInit;

TFileList* fileList = nullptr;
TPictureLoading loading = plBackground;
bool rendering = false;
std::string renderFolder;

// Unreadable pictures tried one after another for one change before the sample shows.
constexpr int32_t MaxFailuresPerChange = 32;

void LogMissingFolder(const std::string& Folder) {
  static std::string logged;
  if (logged == Folder) return;
  logged = Folder;
  // Something else at the folder's name (a file, a FIFO) is no folder either: it is not opened.
  const std::string what = FileExists(Folder) ? "\" is not a folder" : "\" does not exist";
  LogAdd("The picture folder \"" + Folder + what + "; the sample picture is shown", mlWarning);
}

uint32_t OptionMs(TPictureOption O) { return uint32_t(std::max(0, PictureParams[O].Num)); }

float Offset(int8_t Dir, float P) { return Dir == -1 ? 2 * (1 - P) : Dir == 1 ? -2 * (1 - P) : 0; }
}  // namespace

TFileList* PicturesFileList() { return fileList; }

void FreePicturesFileList() {
  delete fileList;
  fileList = nullptr;
}

void SetPictureLoading(TPictureLoading Loading) { loading = Loading; }
TPictureLoading PictureLoading() { return loading; }

void BeginPicturesRender(const std::string& Folder) {
  rendering = true;
  renderFolder = Folder;
}

void EndPicturesRender() {
  FreePicturesFileList();
  rendering = false;
  renderFolder.clear();
}

TPicturesSaver::TPicturesSaver() {
  Mode2D = true;
  if (MainIni) {
    try {
      RWOptions(PictureOptions, PictureOptionCount, PictureParams, *MainIni, PicturesOptionsSection, false);
    } catch (const std::exception& e) {
      LogException(e);  // a damaged value keeps its earlier setting
    }
  }
  std::string folder = PictureParams[doPicturesDirectory].Str;
  if (rendering && !renderFolder.empty()) {
    folder = renderFolder;
  } else if (folder.empty()) {
    std::string pictures;
    if (RegReadString(rrCurrentUser, RegShellFoldersKey, "My Pictures", pictures) && !pictures.empty() &&
        pictures.back() != '/')
      pictures += '/';
    PictureParams[doPicturesDirectory].Str = folder = pictures;
    // The first run asks for the folder, but only of someone who started the saver by hand:
    // with nobody at the keyboard the dialog would stand in front of the saver for good.
    if (!rendering && !Unattended) DoubleClick();
    folder = PictureParams[doPicturesDirectory].Str;
  }
  if (!fileList) {
    fileList = new TFileList;
    fileList->Storage = rendering ? lsMemory : lsFiles;
    fileList->SetFilter(ListedPictureExtensions());
    // A folder chosen in the dialog is stored in short form ("%HOME%/Pictures/").
    if (!folder.empty()) folder = FullDir(folder);
    fileList->SetPath(folder);
    fileList->SetFileChange(TFileChange(std::clamp(PictureParams[doChangeType].Num, 0, FileChangeCount - 1)));
    try {
      fileList->ReadDatabase(LocalDataDir + "FileList.csv");
    } catch (const std::exception& e) {
      // A damaged usage file: the records before the damage are kept.
      LogException(e);
    }
    // A folder that is not there (the usual pictures folder of a new account) is no error: the
    // sample picture shows, and the log says why.
    if (!folder.empty() && DirectoryExists(folder))
      fileList->Reload();
    else
      LogMissingFolder(folder);
    fileList->RWOptions(false);
  }
  ActualPicture = std::make_unique<TDBitmap>();
}

TPicturesSaver::~TPicturesSaver() {
  Info.clear();
  if (MainIni && !rendering)
    RWOptions(PictureOptions, PictureOptionCount, PictureParams, *MainIni, PicturesOptionsSection, true);
  if (fileList) {
    fileList->RWOptions(true);
    fileList->SaveDatabase();
  }
}

std::string TPicturesSaver::SelectedFile() {
  if (!fileList || fileList->Count() == 0) return std::string();
  std::string name = fileList->GetFileName();
  if (name.empty()) {
    // Nothing selected yet (the first start): the rule chooses the first picture.
    fileList->SelectNewFileNames(1);
    name = fileList->GetFileName();
  }
  return name.empty() ? std::string() : fileList->Path() + name;
}

void TPicturesSaver::ApplyPicture(TLoadedPicture& Loaded) {
  ActualPicture = std::move(Loaded.Bitmap);
  OriginalWidth = Loaded.OriginalWidth;
  OriginalHeight = Loaded.OriginalHeight;
  NewInfo = Loaded.FileName;
  FHavePicture = true;
  FFailures = 0;
}

void TPicturesSaver::ApplySample() {
  if (!ActualPicture) ActualPicture = std::make_unique<TDBitmap>();
  OriginalWidth = 512;
  OriginalHeight = 512;
  ActualPicture->Sample(512, 512);
  ActualPicture->GLSetSize();
  NewInfo = "SAMPLE";
  FHavePicture = true;
  FFailures = 0;
}

void TPicturesSaver::ApplyLoaded(TLoadedPicture Loaded) {
  if (Loaded.Bitmap) {
    ApplyPicture(Loaded);
    return;
  }
  // Logged, not asked: a question would stop the slideshow.
  LogAdd(Loaded.Error + ": " + Loaded.FileName, mlError);
  if (++FFailures < MaxFailuresPerChange && fileList && fileList->Count() >= 2) {
    fileList->SelectNewFileNames(1);
    RequestPicture();
  } else {
    ApplySample();
  }
}

void TPicturesSaver::RequestPicture() {
  const std::string name = SelectedFile();
  if (name.empty()) {
    ApplySample();
  } else if (loading == plWait || rendering) {
    ApplyLoaded(ReadPictureForGL(name));
  } else {
    FLoader.Start(name);
  }
}

bool TPicturesSaver::CollectLoaded() {
  if (!FLoader.Ready()) return false;
  ApplyLoaded(FLoader.Take());
  return true;
}

void TPicturesSaver::FinishLoading() {
  while (FLoader.Pending()) ApplyLoaded(FLoader.Take());
}

void TPicturesSaver::LoadPicture() {
  FFailures = 0;
  const std::string name = SelectedFile();
  if (name.empty())
    ApplySample();
  else
    ApplyLoaded(ReadPictureForGL(name));
  FinishLoading();
}

void TPicturesSaver::Initialize() {
  TSaver::Initialize();
  k = 0;
  UpdateProgramTime(0);
  OkStartTime = MoveStartTime = ProgramTime;
  PictType = 0;
  FHavePicture = false;
  FFailures = 0;
  RequestPicture();
}

void TPicturesSaver::Step() {
  const uint32_t changeTime = OptionMs(doChangeTime), displayTime = OptionMs(doDisplayTime);
  switch (PictType) {
    case 0: {
      SkipDraw = false;
      if (!FHavePicture || FLoader.Pending()) {
        // The first picture is still being read: the move-in starts when it is there.
        CollectLoaded();
        if (!FHavePicture || FLoader.Pending()) {
          UpdateProgramTime(0);
          MoveStartTime = ProgramTime;
          return;
        }
      }
      UpdateProgramTime(0);
      uint32_t a = ProgramTime - MoveStartTime;
      if (a >= changeTime) {
        PictType = 1;
        kk = 2;
        OkStartTime = ProgramTime;
        a = changeTime;
      }
      // A change time of 0 ends the move-in at once, at full size.
      const float p = changeTime == 0 ? 1.0f : float(a) / float(changeTime);
      Zoom = p;
      OffsetX = Offset(DirX, p);
      OffsetY = Offset(DirY, p);
      break;
    }
    case 1: {
      if (--kk > 0) break;
      DirX = int8_t(RandomM(1));
      DirY = int8_t(RandomM(1));
      SkipDraw = true;
      PictType = 2;
      if (!fileList || fileList->Count() < 2) break;  // the same picture stays
      fileList->Event(changeTime + displayTime);
      fileList->SelectNewFileNames(1);
      FFailures = 0;
      RequestPicture();  // shown from the next move-in on
      break;
    }
    default: {
      if (FLoader.Pending()) CollectLoaded();
      UpdateProgramTime(0);
      if (ProgramTime - OkStartTime < displayTime) break;
      // A picture still being read moves in as soon as it is there.
      if (FLoader.Pending()) break;
      UpdateProgramTime(0);
      MoveStartTime = ProgramTime;
      PictType = 0;
      break;
    }
  }
}

void TPicturesSaver::SetCamera() {
  TSaver::SetCamera();
  UserX = 0;
  UserY = 0;
  UserZ = 0;
  // The quad lies across the -Z axis in front of the viewer: look straight at it. (Turning
  // towards (-1, 0, 0) would face along -X, with the picture out of view.)
  LookTo(0, 0, -1);
}

void TPicturesSaver::QuadHalfExtents(int32_t ClientWidth, int32_t ClientHeight, float& SX, float& SY) const {
  SX = SY = 1;
  if (OriginalWidth == 0 || OriginalHeight == 0) return;
  if (int64_t(ClientHeight) * OriginalWidth > int64_t(ClientWidth) * OriginalHeight) {
    SX = 4.0f / 3.0f;
    SY = float(OriginalHeight * (4.0 / 3.0) / OriginalWidth);
  } else {
    SX = float(double(OriginalWidth) / OriginalHeight);
    SY = 1;
  }
}

void TPicturesSaver::Draw() {
  if (SkipDraw) return;
  Info = NewInfo;
  if (k < 2) glClear(GL_COLOR_BUFFER_BIT);
  ++k;
  // Nothing to show until the first picture is in place.
  if (!FHavePicture) return;
  glEnable(GL_COLOR_MATERIAL);
  SetViewerSpotlight(*this);
  glLoadIdentity();
  glColor3ub(255, 255, 255);
  glEnable(GL_TEXTURE_2D);
  if (ActualPicture && !ActualPicture->Empty()) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, ActualPicture->Width(), ActualPicture->Height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, ActualPicture->GLData());
  }
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glTranslatef(OffsetX, OffsetY, 0);
  if (DirX == 0 && DirY == 0) glScalef(Zoom, Zoom, 1);
  float sx, sy;
  const int32_t cw = FParentForm ? FParentForm->View().ClientWidth : 0;
  const int32_t ch = FParentForm ? FParentForm->View().ClientHeight : 0;
  QuadHalfExtents(cw, ch, sx, sy);
  glBegin(GL_QUADS);
  glNormal3f(0, 0, -1);
  glTexCoord2f(1, 1);
  glVertex3f(sx, sy, -1.725f);
  glTexCoord2f(0, 1);
  glVertex3f(-sx, sy, -1.725f);
  glTexCoord2f(0, 0);
  glVertex3f(-sx, -sy, -1.725f);
  glTexCoord2f(1, 0);
  glVertex3f(sx, -sy, -1.725f);
  glEnd();
}

void TPicturesSaver::DoubleClick() {
  TSaver::DoubleClick();
  ShowSaverOptions(PicturesOptionsCaption, PictureOptions, PictureOptionCount, PictureParams,
                   [this](int32_t Index) { OptionChanged(Index); });
}

void TPicturesSaver::OptionChanged(int32_t OptionIndex) {
  if (!fileList) return;
  switch (OptionIndex) {
    case doPicturesDirectory: {
      const std::string& folder = PictureParams[doPicturesDirectory].Str;
      fileList->SetPath(folder.empty() ? folder : FullDir(folder));
      break;
    }
    case doRereadDirectory: fileList->Reload(); break;
    case doOpenFile: {
      const std::string name = fileList->Path() + fileList->GetFileName();
      LogAdd("ShellExecute " + name + " ", mlDebug);
      ShellOpen(name);
      break;
    }
    case doChangeType:
      fileList->SetFileChange(TFileChange(std::clamp(PictureParams[doChangeType].Num, 0, FileChangeCount - 1)));
      break;
    default: break;  // the times are read by Step directly
  }
}
