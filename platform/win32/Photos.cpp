#include "platform/win32/Photos.h"

#include "platform/win32/Win32Api.h"
#include <wincodec.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win32/Handles.h"
#include "platform/win32/Utf16.h"
#include "story/Exif.h"
#include "story/PhotoPainter.h"

namespace win32 {
namespace {

using platform::DecodedPhoto;
using Status = DecodedPhoto::Status;
using story::TooManyPixels;
constexpr auto* Refusal = &story::PhotoRefusal;
using Bytes = std::span<const std::uint8_t>;

// Enough of the file's start for its signature, a PNG's header and the EXIF block, which a
// camera writes right after the JPEG's first marker (an APP1 segment holds at most 64 KiB).
constexpr DWORD kHeadBytes = 128 * 1024;

std::string SystemMessage(DWORD code) {
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message(text ? text : "", length);
  ::LocalFree(text);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  if (message.empty()) {
    char number[32];
    std::snprintf(number, sizeof number, "error 0x%08lX", static_cast<unsigned long>(code));
    message = number;
  }
  return message;
}

// The first bytes of the file, or the system's reason why it cannot be read.
struct Head {
  std::vector<std::uint8_t> bytes;
  std::optional<DWORD> error;
};

Head ReadHead(const std::wstring& path) {
  Head head;
  const HANDLE opened = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    head.error = ::GetLastError();
    return head;
  }
  const UniqueHandle file(opened);
  head.bytes.resize(kHeadBytes);
  DWORD got = 0;
  if (!::ReadFile(file.Get(), head.bytes.data(), kHeadBytes, &got, nullptr))
    head.error = ::GetLastError();
  head.bytes.resize(got);
  return head;
}

std::uint32_t BigEndian(Bytes bytes, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value = value << 8 | bytes[at + i];
  return value;
}

bool StartsWith(Bytes bytes, std::string_view text, std::size_t at = 0) {
  return bytes.size() >= at + text.size() &&
         std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

bool IsJpeg(Bytes head) { return StartsWith(head, "\xFF\xD8\xFF"); }
bool IsPng(Bytes head) { return StartsWith(head, kPngSignature); }
bool IsTiff(Bytes head) { return StartsWith(head, {"II*\0", 4}) || StartsWith(head, {"MM\0*", 4}); }

// Calls `found` with each marker segment of a JPEG's header (its marker and its data) that lies
// within `head`, until the picture's data starts or `found` returns true.
template <typename Found>
void ForEachJpegSegment(Bytes head, Found found) {
  std::size_t at = 2;
  while (at + 4 <= head.size() && head[at] == 0xFF) {
    const std::uint8_t marker = head[at + 1];
    if (marker == 0xFF) {  // fill byte before a marker
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) break;  // the picture's data starts
    const std::size_t length = BigEndian(head, at + 2, 2);
    if (length < 2 || at + 2 + length > head.size()) break;
    if (found(marker, head.subspan(at + 4, length - 2))) break;
    at += 2 + length;
  }
}

// Windows answers the metadata query "/app1/ifd/{ushort=274}" for a JPEG's orientation, but
// Wine 8 finds no such property in any JPEG, so the tag is read from the file's own bytes: one
// path for both, and for a PNG's eXIf chunk, which the query does not reach.
std::optional<int> JpegOrientation(Bytes head) {
  std::optional<int> orientation;
  ForEachJpegSegment(head, [&](std::uint8_t marker, Bytes data) {
    if (marker == 0xE1) orientation = story::App1Orientation(data);
    return orientation.has_value();
  });
  return orientation;
}

// The size in a JPEG's frame header (any of the start-of-frame markers), when the head holds it.
std::optional<std::pair<std::uint32_t, std::uint32_t>> JpegSize(Bytes head) {
  std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
  ForEachJpegSegment(head, [&](std::uint8_t marker, Bytes data) {
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                       marker != 0xCC;
    if (frame && data.size() >= 5) size = {{BigEndian(data, 3, 2), BigEndian(data, 1, 2)}};
    return size.has_value();
  });
  return size;
}

std::optional<int> PngOrientation(Bytes head) {
  std::size_t at = kPngSignature.size();
  while (at + 12 <= head.size()) {
    const std::size_t length = BigEndian(head, at, 4);
    if (StartsWith(head, "IDAT", at + 4) || length > head.size() - at - 12) break;
    if (StartsWith(head, "eXIf", at + 4))
      return story::TiffOrientation(head.subspan(at + 8, length));
    at += 12 + length;
  }
  return std::nullopt;
}

// A TIFF's orientation is in its first directory, which most writers put near the start; one
// that lies past the bytes read counts as upright.
int Orientation(Bytes head) {
  std::optional<int> orientation;
  if (IsJpeg(head)) orientation = JpegOrientation(head);
  else if (IsPng(head)) orientation = PngOrientation(head);
  else if (IsTiff(head)) orientation = story::TiffOrientation(head);
  return orientation.value_or(1);
}

// Formats that Windows decodes only once the user has installed an extension from the store. The
// imaging component answers "no decoder" for them, which says nothing a user can act on.
struct MissingCodec {
  const char* format;
  const char* install;
};

std::optional<MissingCodec> CodecFormat(Bytes head) {
  if (StartsWith(head, "RIFF") && StartsWith(head, "WEBP", 8))
    return MissingCodec{"WebP", "the WebP image extension"};
  if (!StartsWith(head, "ftyp", 4)) return std::nullopt;
  for (std::string_view brand : {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs"})
    if (StartsWith(head, brand, 8)) return MissingCodec{"HEIC", "the HEIF and HEVC extensions"};
  for (std::string_view brand : {"mif1", "msf1"})
    if (StartsWith(head, brand, 8)) return MissingCodec{"HEIF", "the HEIF and HEVC extensions"};
  for (std::string_view brand : {"avif", "avis"})
    if (StartsWith(head, brand, 8)) return MissingCodec{"AVIF", "the AV1 video extension"};
  return std::nullopt;
}

DecodedPhoto NoDecoder(const std::string& path, Bytes head) {
  if (const auto codec = CodecFormat(head))
    return Refusal(Status::NotAPicture, path,
                   std::string("this photo is ") + codec->format + ", and Windows has no " +
                       codec->format + " decoder installed: install " + codec->install +
                       ", or save it as JPEG");
  return Refusal(Status::NotAPicture, path,
                 "not a picture Windows can decode (JPEG, PNG, GIF, TIFF or BMP)");
}

std::string DecoderError(HRESULT result) {
  char text[64];
  std::snprintf(text, sizeof text, "the photo's data is damaged (error 0x%08lX)",
                static_cast<unsigned long>(result));
  return text;
}

// COM for this call on whatever thread decodes: a thread already in an apartment keeps it.
class ComForThisCall {
 public:
  ComForThisCall() : result_(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComForThisCall() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  ComForThisCall(const ComForThisCall&) = delete;
  ComForThisCall& operator=(const ComForThisCall&) = delete;

 private:
  HRESULT result_;
};

// Where the imaging component reads the photo from: the file at `widePath`, or when that is
// empty, the bytes in `data`.
struct PhotoOrigin {
  std::wstring widePath;
  Bytes data;
};

HRESULT OpenDecoder(IWICImagingFactory* factory, const PhotoOrigin& origin,
                    UniqueCom<IWICStream>& stream, UniqueCom<IWICBitmapDecoder>& decoder) {
  if (!origin.widePath.empty())
    return factory->CreateDecoderFromFilename(origin.widePath.c_str(), nullptr, GENERIC_READ,
                                              WICDecodeMetadataCacheOnDemand, decoder.Out());
  HRESULT result = factory->CreateStream(stream.Out());
  if (FAILED(result)) return result;
  // The stream reads the bytes in place; they live as long as the program.
  result = stream.Get()->InitializeFromMemory(const_cast<BYTE*>(origin.data.data()),
                                              static_cast<DWORD>(origin.data.size()));
  if (FAILED(result)) return result;
  return factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                          decoder.Out());
}

DecodedPhoto Decode(const std::string& path, const PhotoOrigin& origin, Bytes head,
                    int boxWidth, int boxHeight, bool fill) {
  UniqueCom<IWICImagingFactory> factory;
  if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out()))))
    return Refusal(Status::NotAPicture, path, "this system has no imaging component");
  UniqueCom<IWICStream> stream;
  UniqueCom<IWICBitmapDecoder> decoder;
  HRESULT result = OpenDecoder(factory.Get(), origin, stream, decoder);
  if (result == WINCODEC_ERR_COMPONENTNOTFOUND) return NoDecoder(path, head);
  if (FAILED(result)) return Refusal(Status::Damaged, path, DecoderError(result));
  UniqueCom<IWICBitmapFrameDecode> frame;
  UINT width = 0, height = 0;
  if (FAILED(result = decoder.Get()->GetFrame(0, frame.Out())) ||
      FAILED(result = frame.Get()->GetSize(&width, &height)))
    return Refusal(Status::Damaged, path, DecoderError(result));
  if (TooManyPixels(width, height))
    return Refusal(Status::TooLarge, path, "more than 300 megapixels");
  if (width == 0 || height == 0) return Refusal(Status::Damaged, path, "the photo has no pixels");

  const story::PhotoSize stored{static_cast<int>(width), static_cast<int>(height)};
  story::PhotoPainter painter(boxWidth, boxHeight, fill, stored, Orientation(head));
  const int reduction = painter.Reduction();
  // On Windows a scaler over a JPEG frame decodes at the reduced size directly; Wine decodes
  // the whole frame first and scales it after.
  IWICBitmapSource* source = frame.Get();
  UniqueCom<IWICBitmapScaler> reducer;
  UINT reducedWidth = width, reducedHeight = height;
  if (reduction > 1) {
    reducedWidth = (width + reduction - 1) / reduction;
    reducedHeight = (height + reduction - 1) / reduction;
    if (FAILED(result = factory.Get()->CreateBitmapScaler(reducer.Out())) ||
        FAILED(result = reducer.Get()->Initialize(frame.Get(), reducedWidth, reducedHeight,
                                                  WICBitmapInterpolationModeFant)))
      return Refusal(Status::Damaged, path, DecoderError(result));
    source = reducer.Get();
  }
  // Premultiplied: a transparent pixel comes out onto black. Every format converts to this one,
  // where some (palettes, grey) do not convert to three bytes a pixel.
  UniqueCom<IWICFormatConverter> converter;
  if (FAILED(result = factory.Get()->CreateFormatConverter(converter.Out())) ||
      FAILED(result = converter.Get()->Initialize(source, GUID_WICPixelFormat32bppPBGRA,
                                                  WICBitmapDitherTypeNone, nullptr, 0,
                                                  WICBitmapPaletteTypeCustom)))
    return Refusal(Status::Damaged, path, DecoderError(result));

  story::AreaScaler scaler =
      painter.Scaler(static_cast<int>(reducedWidth), static_cast<int>(reducedHeight));
  std::vector<std::uint8_t> bgra(4 * static_cast<std::size_t>(reducedWidth));
  std::vector<std::uint8_t> rgb(3 * static_cast<std::size_t>(reducedWidth));
  // Rows below the part shown are never asked for.
  for (UINT y = 0; y < reducedHeight && !scaler.Done(); ++y) {
    const WICRect row{0, static_cast<INT>(y), static_cast<INT>(reducedWidth), 1};
    if (FAILED(result = converter.Get()->CopyPixels(&row, static_cast<UINT>(bgra.size()),
                                                    static_cast<UINT>(bgra.size()), bgra.data())))
      return Refusal(Status::Damaged, path, DecoderError(result));
    for (std::size_t x = 0; x < reducedWidth; ++x) {
      rgb[3 * x] = bgra[4 * x + 2];
      rgb[3 * x + 1] = bgra[4 * x + 1];
      rgb[3 * x + 2] = bgra[4 * x];
    }
    scaler.AddRow(rgb.data());
  }
  return painter.Done(reduction);
}

// Wine's PNG decoder reads every pixel as it opens the file, and its 32-bit JPEG decoder runs
// out of memory opening a huge one, so their sizes are taken from their headers first; Windows'
// decoders read the header alone, and the frame's size is checked as it opens.
bool TooLargeByHeader(Bytes head) {
  if (IsPng(head) && head.size() >= 24 && StartsWith(head, "IHDR", 12))
    return TooManyPixels(BigEndian(head, 16, 4), BigEndian(head, 20, 4));
  if (!IsJpeg(head)) return false;
  const auto size = JpegSize(head);
  return size && TooManyPixels(size->first, size->second);
}

}  // namespace

DecodedPhoto Photos::DecodePhoto(const std::string& path, int boxWidth, int boxHeight,
                                 platform::PhotoFit fit) {
  if (boxWidth <= 0 || boxHeight <= 0)
    return Refusal(Status::Unreadable, path, "no room to show it");
  const std::wstring widePath = Wide(path);
  const Head head = ReadHead(widePath);
  if (head.error) return Refusal(Status::Unreadable, path, SystemMessage(*head.error));
  if (TooLargeByHeader(head.bytes)) return Refusal(Status::TooLarge, path, "more than 300 megapixels");
  const ComForThisCall com;
  return Decode(path, {widePath, {}}, head.bytes, boxWidth, boxHeight,
                fit == platform::PhotoFit::Fill);
}

DecodedPhoto Photos::DecodePhotoBytes(std::span<const unsigned char> bytes, const std::string& name,
                                      int boxWidth, int boxHeight, platform::PhotoFit fit) {
  if (boxWidth <= 0 || boxHeight <= 0)
    return Refusal(Status::Unreadable, name, "no room to show it");
  if (bytes.empty()) return Refusal(Status::NotAPicture, name, "the photo is empty");
  if (bytes.size() > MAXDWORD) return Refusal(Status::TooLarge, name, "the file is over 4 GiB");
  const Bytes head = bytes.first(std::min<std::size_t>(bytes.size(), kHeadBytes));
  if (TooLargeByHeader(head)) return Refusal(Status::TooLarge, name, "more than 300 megapixels");
  const ComForThisCall com;
  return Decode(name, {{}, bytes}, head, boxWidth, boxHeight, fit == platform::PhotoFit::Fill);
}

}  // namespace win32
