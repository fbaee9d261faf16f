// Picture files: LoadFromFileEx and SaveToFileEx over the program's file layer, the save
// dialog, the clipboard and the "Form" texture.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
bool ResolveJpegQuality(int32_t& Quality);

namespace {
// The extension in lower case without its point; empty when the name has none.
std::string ExtensionOf(const std::string& FileName) {
  size_t slash = FileName.find_last_of('/'), dot = FileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return LowerCaseAscii(FileName.substr(dot + 1));
}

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

// The codec a file's signature names, looked up without reading the whole file: its first and
// last bytes stand for it. Quiet: a file that cannot be read names none.
const TPictureCodec* CodecByFileContent(const std::string& FileName) {
  int fd = open(FullDir(FileName).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  std::string probe;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    constexpr size_t kHead = 64, kTail = 26;
    const size_t size = size_t(st.st_size);
    auto read = [&](size_t At, size_t Count) {
      size_t start = probe.size();
      probe.resize(start + Count);
      if (pread(fd, probe.data() + start, Count, off_t(At)) != ssize_t(Count)) probe.clear();
    };
    if (size <= kHead + kTail) {
      read(0, size);
    } else {
      read(0, kHead);
      if (!probe.empty()) read(size - kTail, kTail);
    }
  }
  close(fd);
  return PictureCodecByContent(probe);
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
    // A type the extension does not name is looked for by the file's signature first, so that
    // no file of another kind is read whole.
    if (!FindPictureCodec(ext) && !CodecByFileContent(FileName)) throw Exception("Picture format not supported.");
    TReadBuffer buffer;
    std::string& bytes = buffer.Bytes;
    if (!ReadWholeFile(FileName, bytes)) return false;
    return ReadFromStream(bytes, ext);
  } catch (const EPictureFileError& e) {
    IOErrorMessage(FileName, e.what());
    FreeImage();
    return false;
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
  std::vector<std::string> written, names;
  WrittenPictureTypes(written, names);
#ifdef PLURIX_HAVE_FILE_LAYER
  std::string filter = MakeFilters(written, names);
#else
  std::string filter;
  for (size_t i = 0; i < written.size(); i++) filter += names[i] + " (*." + written[i] + ")|*." + written[i] + "|";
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
