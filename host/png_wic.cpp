// PNG files on Windows through the Windows Imaging Component (windowscodecs), which every
// Windows and Wine has: its PNG encoder and decoder, with its format converter for reading.
#include "host/png_codec.h"
#include "platform/win32.h"  // <windows.h> first, as the imaging header needs it

#include <wincodec.h>

namespace zuno::png {
namespace {

// An owned COM interface pointer.
template <typename T>
class Com {
 public:
  Com() = default;
  ~Com() {
    if (p_ != nullptr) p_->Release();
  }
  // A copy would release the same interface twice.
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  // For calls that hand back an interface. The old pointer is overwritten without a Release, so
  // use it only while the object is still empty.
  T** Out() { return &p_; }
  T* get() const { return p_; }
  T* operator->() const { return p_; }

 private:
  T* p_ = nullptr;
};

// COM on this thread while one call runs; a thread already in another apartment keeps it.
class ComScope {
 public:
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    // Only a successful start is undone, and that includes the case where COM was already running
    // on the thread, which counts as one more start. In a thread with another apartment kind the
    // start fails, and undoing it would end someone else's.
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

// Needs COM running on the thread, so callers create a ComScope first.
bool MakeFactory(Com<IWICImagingFactory>* factory) {
  return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory,
                                    reinterpret_cast<void**>(factory->Out())));
}

// The path as UTF-16: taken as UTF-8 when it is valid UTF-8, in the ANSI code page otherwise.
std::wstring WidePath(const std::string& path) {
  UINT codePage = CP_UTF8;
  // The strict flag makes invalid UTF-8 fail instead of being replaced. A lone byte 0xE9, for one,
  // is no UTF-8 and leads to the ANSI code page.
  int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, path.c_str(), -1, nullptr, 0);
  if (n <= 0) {
    codePage = CP_ACP;
    n = MultiByteToWideChar(codePage, 0, path.c_str(), -1, nullptr, 0);
  }
  // The length of -1 makes the count include the closing zero: "a.png" gives n = 6 and is cut to 5
  // below. So n = 1 is an empty path, and callers take the empty result as failure.
  if (n <= 1) return {};
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, path.c_str(), -1, wide.data(), n);
  wide.resize(static_cast<size_t>(n - 1));
  return wide;
}

// The imaging component wants this order: Initialize, size, format, pixels, Commit.
bool WriteFrame(IWICBitmapEncoder* encoder, int32_t width, int32_t height,
                const std::vector<uint8_t>& rgb) {
  Com<IWICBitmapFrameEncode> frame;
  Com<IPropertyBag2> options;
  if (FAILED(encoder->CreateNewFrame(frame.Out(), options.Out())) ||
      FAILED(frame->Initialize(options.get()))) {
    return false;
  }
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  // SetPixelFormat may put the nearest format it supports into format and still succeed. The
  // comparison stops the write then, since the rows below are laid out for BGR only.
  if (FAILED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))) ||
      FAILED(frame->SetPixelFormat(&format)) || !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
    return false;
  }
  // Red and blue change places: 255, 0, 0 is stored as 0, 0, 255.
  std::vector<BYTE> bgr(rgb.size());
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    bgr[i] = rgb[i + 2];
    bgr[i + 1] = rgb[i + 1];
    bgr[i + 2] = rgb[i];
  }
  const UINT stride = static_cast<UINT>(width) * 3;
  return SUCCEEDED(frame->WritePixels(static_cast<UINT>(height), stride,
                                      static_cast<UINT>(bgr.size()), bgr.data())) &&
         SUCCEEDED(frame->Commit());
}

bool Encode(IWICImagingFactory* factory, const std::wstring& file, int32_t width, int32_t height,
            const std::vector<uint8_t>& rgb) {
  Com<IWICStream> stream;
  Com<IWICBitmapEncoder> encoder;
  // The chain stops at the first failure. The frame is committed inside WriteFrame, and the
  // encoder must be committed after it to finish the file.
  return SUCCEEDED(factory->CreateStream(stream.Out())) &&
         SUCCEEDED(stream->InitializeFromFilename(file.c_str(), GENERIC_WRITE)) &&
         SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out())) &&
         SUCCEEDED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) &&
         WriteFrame(encoder.get(), width, height, rgb) && SUCCEEDED(encoder->Commit());
}

// The first frame of a PNG file as 32-bit BGRA rows (alpha not premultiplied), or false.
bool Decode(IWICImagingFactory* factory, const std::wstring& file, int32_t maxSide, UINT* width,
            UINT* height, std::vector<BYTE>* bgra) {
  Com<IWICBitmapDecoder> decoder;
  Com<IWICBitmapFrameDecode> frame;
  Com<IWICFormatConverter> converter;
  GUID container{};
  // The factory picks a decoder by the file's content and would open a JPEG as well, so the
  // container is compared with PNG.
  if (FAILED(factory->CreateDecoderFromFilename(file.c_str(), nullptr, GENERIC_READ,
                                                WICDecodeMetadataCacheOnDemand, decoder.Out())) ||
      FAILED(decoder->GetContainerFormat(&container)) ||
      !IsEqualGUID(container, GUID_ContainerFormatPng) ||
      FAILED(decoder->GetFrame(0, frame.Out())) || FAILED(frame->GetSize(width, height))) {
    return false;
  }
  const auto side = static_cast<UINT>(maxSide);
  // The limit is tested before the buffer is sized, so a huge image takes no memory here.
  if (*width < 1 || *height < 1 || *width > side || *height > side) return false;
  if (FAILED(factory->CreateFormatConverter(converter.Out())) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return false;
  }
  bgra->resize(size_t{*width} * size_t{*height} * 4);
  // A null rectangle means the whole frame; rows are 4 x width bytes apart with no padding.
  return SUCCEEDED(
      converter->CopyPixels(nullptr, *width * 4, static_cast<UINT>(bgra->size()), bgra->data()));
}

}  // namespace

bool Available() {
  return true;
}

bool Write(const std::string& path, int32_t width, int32_t height,
           const std::vector<uint8_t>& rgb) {
  const std::wstring file = WidePath(path);
  if (file.empty() || width < 1 || height < 1) return false;
  bool written = false;
  {
    // The block ends the life of every interface pointer before the file is deleted. Inside it the
    // factory is declared after the scope, so it is released while COM still runs.
    const ComScope com;
    Com<IWICImagingFactory> factory;
    written = MakeFactory(&factory) && Encode(factory.get(), file, width, height, rgb);
  }
  if (!written) DeleteFileW(file.c_str());  // the stream is closed by now
  return written;
}

bool Read(const std::string& path, int32_t maxSide, int32_t* width, int32_t* height,
          std::vector<uint8_t>* rgb) {
  const std::wstring file = WidePath(path);
  if (file.empty()) return false;
  // Declared before the factory for the same reason as in Write: locals are destroyed in reverse
  // order.
  const ComScope com;
  Com<IWICImagingFactory> factory;
  UINT w = 0;
  UINT h = 0;
  std::vector<BYTE> bgra;
  if (!MakeFactory(&factory) || !Decode(factory.get(), file, maxSide, &w, &h, &bgra)) return false;
  rgb->resize(bgra.size() / 4 * 3);
  // The fourth byte, alpha, is skipped and the order turned round: 10, 20, 30, 255 becomes 30, 20,
  // 10.
  for (size_t from = 0, to = 0; from < bgra.size(); from += 4, to += 3) {
    (*rgb)[to] = bgra[from + 2];
    (*rgb)[to + 1] = bgra[from + 1];
    (*rgb)[to + 2] = bgra[from];
  }
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
  return true;
}

}  // namespace zuno::png
