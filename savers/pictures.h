// The Pictures saver: a slideshow of the user's pictures. Each picture slides in from a random
// side (or grows from the centre), stays for a set time, and is replaced by the next one the
// picture list chooses; pictures are decoded on a worker thread while the previous one shows.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "bitmap/dbitmap.h"
#include "options/optiontables.h"
#include "savers/filelist.h"
#include "savers/pictures_loader.h"
#include "savers/saver.h"

enum TPictureOption : uint8_t {
  doPicturesDirectory, doRereadDirectory, doOpenFile, doChangeType, doDisplayTime, doChangeTime
};
inline constexpr int32_t PictureOptionCount = 6;
inline constexpr const char* PictureOptionNames[PictureOptionCount] = {
    "doPicturesDirectory", "doRereadDirectory", "doOpenFile", "doChangeType", "doDisplayTime", "doChangeTime"};
inline constexpr TEnumTypeInfo PictureOptionTypeInfo = {"TPictureOption", PictureOptionNames, PictureOptionCount};
inline constexpr const char* PicturesOptionsSection = "Pictures Options";
inline constexpr const char* PicturesOptionsCaption = "Picture Saver Options";

// The option table and the program-wide values (names and defaults filled at start).
extern TOption PictureOptions[PictureOptionCount];
extern TParam PictureParams[PictureOptionCount];
// Where the next picture moves in from: each -1, 0 or 1 (both 0: it grows from the centre).
extern int8_t DirX, DirY;

// The picture list of the whole program: made by the first Pictures saver, freed when the last
// saver window goes (the Pictures savers have saved its usage file and selection first).
TFileList* PicturesFileList();
void FreePicturesFileList();

// How the saver reads its pictures: on a worker while the animation goes on, or at once on the
// calling thread (rendering to files, where every frame must show the same thing every time).
enum TPictureLoading : uint8_t { plBackground, plWait };
void SetPictureLoading(TPictureLoading Loading);
TPictureLoading PictureLoading();

// Rendering the saver to files: until EndPicturesRender, Pictures savers show Folder (when not
// empty; else the stored folder), wait for each picture, and write nothing (neither the settings
// nor the usage file). EndPicturesRender frees the picture list and restores the normal ways.
void BeginPicturesRender(const std::string& Folder);
void EndPicturesRender();

class TPicturesSaver : public TSaver {
 public:
  TPicturesSaver();
  ~TPicturesSaver() override;
  void Initialize() override;
  void Step() override;
  void SetCamera() override;
  void Draw() override;
  // From the third frame on a picture moves in over the last one, and while it is shown the
  // frame is not drawn again.
  bool KeepsFrame() const override { return true; }
  void DoubleClick() override;
  // The options dialog's change callback.
  void OptionChanged(int32_t OptionIndex);
  // Loads the current selection at once (the sample when there is no picture).
  void LoadPicture();

  // The half-extents of the quad for the client area (what Draw uses).
  void QuadHalfExtents(int32_t ClientWidth, int32_t ClientHeight, float& SX, float& SY) const;
  // A picture is being read on the worker.
  bool Loading() const { return FLoader.Pending(); }
  // Waits for a picture being read and puts it in place (tests).
  void FinishLoading();

  int32_t PictType = 0;     // 0 moving in, 1 settling, 2 showing
  bool SkipDraw = false;
  int32_t k = 0;            // frames drawn since Initialize
  int32_t kk = 0;           // settling countdown
  uint32_t OkStartTime = 0, MoveStartTime = 0;
  float OffsetX = 0, OffsetY = 0, Zoom = 0;
  std::unique_ptr<TDBitmap> ActualPicture;
  std::string NewInfo;
  int32_t OriginalWidth = 0, OriginalHeight = 0;

 private:
  // Reads the current selection: on the worker, or at once with plWait.
  void RequestPicture();
  // The file the current selection names, choosing one when none is selected yet; empty for the
  // sample.
  std::string SelectedFile();
  // Puts a finished read in place. A picture that could not be read is logged and the next one
  // is asked for, up to a limit, after which the sample shows.
  void ApplyLoaded(TLoadedPicture Loaded);
  void ApplySample();
  void ApplyPicture(TLoadedPicture& Loaded);
  // The worker's result when it is there; false while it is still reading.
  bool CollectLoaded();

  TPictureLoader FLoader;
  bool FHavePicture = false;    // a picture (or the sample) has been put in place
  int32_t FFailures = 0;        // unreadable pictures in a row for this change
};
