// Picture files: LoadFromFileEx and SaveToFileEx over the program's file layer, the own BMP
// reader's file step, the save dialog, the clipboard and the "Form" texture.
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "bitmap/codec.h"
#include "core/strings.h"
#include "platform/platform.h"
#include "services/messages.h"
#include "services/translate.h"

#if __has_include("options/file.h")
#include "options/file.h"
#define PLURIX_HAVE_FILE_LAYER 1
#endif

void ReportBitmapException(const std::exception& e);
int ReadBitmapFromBytes(std::string_view F, TDBitmap& Bmp, const std::string& FileName);
bool ResolveJpegQuality(int32_t& Quality);

namespace {
// The extension in lower case without its point; empty when the name has none.
std::string ExtensionOf(const std::string& FileName) {
  size_t slash = FileName.find_last_of('/'), dot = FileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return LowerCaseAscii(FileName.substr(dot + 1));
}

// The types the program writes, for the save dialog.
const std::vector<std::string> kWritten = {"bmp", "jpg", "jpeg", "jfif", "gif", "png", "ppm", "tga"};
const std::vector<std::string> kWrittenNames = {"Bitmap", "JPEG", "JPEG", "JPEG", "GIF", "PNG", "Portable Pixmap", "Targa"};

#ifdef PLURIX_HAVE_FILE_LAYER
// The whole file through the file layer (which reports its own failures).
bool ReadWholeFile(const std::string& FileName, std::string& Bytes) {
  TFile f;
  if (!f.Open(FileName, fmReadOnly)) return false;
  Bytes.resize(size_t(f.FileSize()));
  bool ok = Bytes.empty() || f.BlockRead(Bytes.data(), int64_t(Bytes.size()));
  f.Close();
  return ok;
}
bool WriteWholeFile(const std::string& FileName, const std::string& Bytes) {
  TFile f;
  if (!f.Open(FileName, fmRewrite, ffNoMark)) return false;
  bool ok = Bytes.empty() || f.BlockWrite(Bytes.data(), int64_t(Bytes.size()));
  return f.Close() && ok;
}
#else
const char* kNoFileLayer = "Picture files cannot be read or written: the program's file layer is missing.";
#endif
}  // namespace

void TDBitmap::LoadFromFile(const std::string& Filename) { LoadFromFileEx(Filename); }

void TDBitmap::SaveToFile(const std::string& Filename) {
  std::string name = Filename;
  int32_t quality = -90;
  SaveToFileEx(name, quality);
}

namespace {
// The file bytes of a load. The buffer is kept for the next load on the same thread (pictures are
// loaded one after another), so its pages are not faulted in again each time; a very large one is
// given back.
struct TReadBuffer {
  std::string& Bytes;
  TReadBuffer() : Bytes(Buffer()) {}
  ~TReadBuffer() {
    if (Bytes.capacity() > (size_t(64) << 20)) std::string().swap(Bytes);
  }
  static std::string& Buffer() {
    thread_local std::string buffer;
    return buffer;
  }
};
}  // namespace

bool TDBitmap::LoadFromFileEx(const std::string& FileName) {
  TStoreReuse reuse(*this);
#ifdef PLURIX_HAVE_FILE_LAYER
  try {
    while (!FileExists(FullDir(FileName)))
      if (!IOErrorRetry(FileName, ErrorCodeText(ENOENT))) return false;
    std::string ext = ExtensionOf(FileName);
    TReadBuffer buffer;
    std::string& bytes = buffer.Bytes;
    if (ext == "bmp") {
      if (!ReadWholeFile(FileName, bytes)) return false;
      bool rb = ChangeRB;
      ChangeRB = false;
      int r = ReadBitmapFromBytes(bytes, *this, FileName);
      ChangeRB = rb;
      if (r == 0) {
        FreeImage();
        return false;
      }
      if (r == 1) {
        if (ChangeRB) SwapRB();  // kept in OpenGL order, as after every other load
        return true;
      }
    } else if (!FindPictureCodec(ext)) {
      throw Exception("Picture format not supported.");
    } else if (!ReadWholeFile(FileName, bytes)) {
      return false;
    }
    return ReadFromStream(bytes, ext);
  } catch (const std::exception& e) {
    ReportBitmapException(e);
    FreeImage();
    return false;
  }
#else
  IOErrorMessage(FileName, kNoFileLayer);
  return false;
#endif
}

bool TDBitmap::SaveToFileEx(std::string& FileName, int32_t& Quality) {
  std::string ext = ExtensionOf(FileName);
  const TPictureCodec* codec = FindPictureCodec(ext);
  if (!codec || !codec->Encode) {
    IOErrorMessage(FileName, "Picture format not supported.");
    return false;
  }
  std::string bytes;
  if (!SaveToMemory(bytes, ext, Quality)) return false;
#ifdef PLURIX_HAVE_FILE_LAYER
  try {
    return WriteWholeFile(FileName, bytes);
  } catch (const std::exception& e) {
    ReportBitmapException(e);
    return false;
  }
#else
  IOErrorMessage(FileName, kNoFileLayer);
  return false;
#endif
}

bool TDBitmap::SaveToFileDialog(std::string& FileName) {
#ifdef PLURIX_HAVE_FILE_LAYER
  std::string filter = MakeFilters(kWritten, kWrittenNames);
#else
  std::string filter;
  for (size_t i = 0; i < kWritten.size(); i++) filter += kWrittenNames[i] + " (*." + kWritten[i] + ")|*." + kWritten[i] + "|";
#endif
  std::string name = FileName;
#ifdef PLURIX_HAVE_FILE_LAYER
  if (!ExecuteDialog({fckSave, Translate("Save Picture"), filter}, name)) return false;
#else
  std::string folder = "/", chosen;
  if (!ChooseFileName(fckSave, Translate("Save Picture"), filter, folder, name, chosen)) return false;
  name = chosen;
#endif
  FileName = name;
  int32_t quality = 90;
  return SaveToFileEx(FileName, quality);
}

bool TDBitmap::SaveToClipboard() const {
  if (!FData) return false;
  TPictureData rgb;
  ToBitmap(rgb, pf24bit);
  return CopyPictureToClipboard(rgb.Width, rgb.Height, reinterpret_cast<const uint8_t*>(rgb.Pixels.data()), rgb.Width * 3);
}

const TDBitmap* FormTexture(const std::string& Folder, std::unique_ptr<TDBitmap>& Texture, bool& Tried) {
  if (Tried) return Texture.get();
  Tried = true;
#ifdef PLURIX_HAVE_FILE_LAYER
  std::string dir = Folder.empty() ? FullDir("Graphics") : Folder;
  for (const char* ext : {"png", "gif", "jpg", "jpeg", "ico"}) {
    std::string name = PathJoin(dir, std::string("Form.") + ext);
    if (!FileExists(name)) continue;
    Texture = std::make_unique<TDBitmap>();
    Texture->LoadFromFileEx(name);
    break;
  }
#endif
  return Texture.get();
}
