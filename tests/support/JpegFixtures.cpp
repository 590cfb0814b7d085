/*
 * Builds the pictures and JPEG files that tests feed to the program, and decodes output with
 * libjpeg-turbo so it can be compared. MakePicture and PhotoLike fill an RGB Picture. Encode
 * compresses a Picture using the options' colour space, scan script, restart interval and markers,
 * and takes its orientation block from ExifBlock. FindMarker, WithClaimedSize and FakeIccProfile
 * turn such bytes into edited or unusual inputs. FileSizeLimit and MemoryLimit change process-wide
 * limits while they live, and TempDir gives a test a folder that its destructor removes even after
 * the test made parts of it read-only.
 */
#include "support/JpegFixtures.h"

#include "platform/MemoryBudget.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <sys/resource.h>
#include <algorithm>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace fixtures {

Picture MakePicture(int width, int height, const std::function<void(int, int, uint8_t*)>& colour) {
    Picture p;
    p.width = width;
    p.height = height;
    p.components = 3;
    // The size is taken as size_t before multiplying, so a large width times height does not
    // overflow int. The samples start as zeros, and colour fills the three bytes of each pixel in
    // row-major order.
    p.samples.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            colour(x, y, p.At(x, y));
    }
    return p;
}

Picture PhotoLike(int width, int height, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-6, 6);
    return MakePicture(width, height, [&](int x, int y, uint8_t* rgb) {
        // Red rises from 40 at the left edge to 210 at the right; for x = 99 of 100 that is 40 +
        // 170 * 99 / 99 = 210. Green rises the same way from top to bottom. The divisor of 1 keeps
        // a picture one pixel wide or tall from dividing by zero. Pixels are visited in a fixed
        // order and each draws three noise values, so one seed gives the same picture on every
        // run.
        const int r = 40 + 170 * x / (width > 1 ? width - 1 : 1) + noise(random);
        const int g = 60 + 150 * y / (height > 1 ? height - 1 : 1) + noise(random);
        // Blue alternates between 68 and 188 in 16 x 16 squares; x / 16 + y / 16 being odd gives
        // 188, as at x = 16, y = 0.
        const int b = 128 + (((x / 16) + (y / 16)) % 2 ? 60 : -60) + noise(random);
        rgb[0] = static_cast<uint8_t>(std::clamp(r, 0, 255));
        rgb[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
        rgb[2] = static_cast<uint8_t>(std::clamp(b, 0, 255));
    });
}

Bytes ExifBlock(int orientation, bool bigEndian) {
    // The six-byte Exif identifier comes first, then a TIFF structure whose numbers put16 and
    // put32 write in the chosen byte order.
    Bytes b = {'E', 'x', 'i', 'f', 0, 0};
    auto put16 = [&](unsigned v) {
        if (bigEndian) {
            b.push_back(static_cast<uint8_t>(v >> 8));
            b.push_back(static_cast<uint8_t>(v));
        } else {
            b.push_back(static_cast<uint8_t>(v));
            b.push_back(static_cast<uint8_t>(v >> 8));
        }
    };
    auto put32 = [&](unsigned v) {
        if (bigEndian) {
            put16(v >> 16);
            put16(v & 0xFFFF);
        } else {
            put16(v & 0xFFFF);
            put16(v >> 16);
        }
    };
    b.push_back(bigEndian ? 'M' : 'I');
    b.push_back(bigEndian ? 'M' : 'I');
    // The TIFF header is the byte-order mark, then 42, then offset 8 of the first directory, which
    // starts right after these eight bytes.
    put16(42);
    put32(8);
    put16(2);  // two entries: a resolution-unit tag first, then the orientation
    // Each entry is its tag, type 3 (16-bit unsigned), count 1, and a four-byte value field: the
    // value in the first two bytes, zero padding in the last two.
    put16(0x0128);
    put16(3);
    put32(1);
    put16(2);
    put16(0);
    put16(0x0112);
    put16(3);
    put32(1);
    put16(static_cast<unsigned>(orientation));
    put16(0);
    put32(0);
    return b;
}

size_t FindMarker(const Bytes& jpeg, uint8_t code) {
    // The search starts at 2, past the start-of-image marker, so a result of 0 can only mean that
    // nothing was found.
    for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == code)
            return i;
    }
    return 0;
}

Bytes WithClaimedSize(Bytes jpeg, int width, int height) {
    const size_t baseline = FindMarker(jpeg, 0xC0);
    const size_t sof = baseline != 0 ? baseline : FindMarker(jpeg, 0xC2);
    // In a frame header, the marker (2 bytes), length (2) and precision (1) come before the height
    // at offsets 5-6 and the width at 7-8, both big-endian. The check makes sure offset 8 is
    // inside the buffer.
    if (sof == 0 || sof + 8 >= jpeg.size())
        throw std::runtime_error("no frame header");
    jpeg[sof + 5] = static_cast<uint8_t>(height >> 8);
    jpeg[sof + 6] = static_cast<uint8_t>(height);
    jpeg[sof + 7] = static_cast<uint8_t>(width >> 8);
    jpeg[sof + 8] = static_cast<uint8_t>(width);
    return jpeg;
}

Bytes FakeIccProfile(size_t size, const char* space) {
    // Filler bytes follow i * 7 + 3, wrapping at 256. Bytes 0-3 then get the big-endian size and
    // bytes 16-19 the four colour-space characters, so size must be at least 20.
    Bytes profile(size);
    for (size_t i = 0; i < size; ++i)
        profile[i] = static_cast<uint8_t>(i * 7 + 3);
    const uint32_t length = static_cast<uint32_t>(size);
    profile[0] = static_cast<uint8_t>(length >> 24);
    profile[1] = static_cast<uint8_t>(length >> 16);
    profile[2] = static_cast<uint8_t>(length >> 8);
    profile[3] = static_cast<uint8_t>(length);
    for (int i = 0; i < 4; ++i)
        profile[16 + static_cast<size_t>(i)] = static_cast<uint8_t>(space[i]);
    return profile;
}

Bytes Encode(const Picture& picture, const EncodeOptions& options) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // Errors go to libjpeg's standard handler, whose error_exit ends the process instead of
    // returning or throwing.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // jpeg_mem_dest has libjpeg allocate out with malloc and grow it as needed. outSize is final
    // only after jpeg_finish_compress, and out is copied and then freed at the end.
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = static_cast<JDIMENSION>(picture.width);
    c.image_height = static_cast<JDIMENSION>(picture.height);
    switch (options.space) {
        case Space::Gray:
            c.input_components = 1;
            c.in_color_space = JCS_GRAYSCALE;
            break;
        case Space::YCbCr:
            c.input_components = 3;
            c.in_color_space = JCS_RGB;
            break;
        case Space::Cmyk:
        case Space::Ycck:
            c.input_components = 4;
            c.in_color_space = JCS_CMYK;
            break;
        case Space::TwoComponents:
            c.input_components = 2;
            // No colour conversion is done here. The picture still holds three samples per pixel,
            // and only the first two of each are encoded (see the scanline loop).
            c.in_color_space = JCS_UNKNOWN;
            break;
    }
    const int pictureComponents = options.space == Space::TwoComponents ? 3 : c.input_components;
    if (picture.components != pictureComponents)
        throw std::runtime_error("component mismatch");
    // jpeg_set_defaults resets the colour space, the Adobe marker, quality and scan settings, so
    // every adjustment must come after it. For Ycck, the CMYK input is stored converted to YCCK.
    jpeg_set_defaults(&c);
    if (options.space == Space::Ycck)
        jpeg_set_colorspace(&c, JCS_YCCK);
    if (options.space == Space::Cmyk && !options.adobeMarker)
        c.write_Adobe_marker = FALSE;
    jpeg_set_quality(&c, options.quality, TRUE);
    if (options.progressive)
        jpeg_simple_progression(&c);
    c.restart_interval = static_cast<unsigned>(options.restartInterval);
    c.arith_code = options.arithmetic ? TRUE : FALSE;
    std::vector<jpeg_scan_info> scans;
    if (options.manyScans) {
        // DC, then every coefficient of every component in two approximation steps.
        scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
        // Pass 0 sends each AC coefficient k with Al = 1, and pass 1 refines it with Ah = 1, Al =
        // 0. That gives 1 + 2 x 3 x 63 = 379 scans. scans must outlive the compression, which
        // holds because it is a local of this function.
        for (int pass = 0; pass < 2; ++pass) {
            for (int comp = 0; comp < 3; ++comp) {
                for (int k = 1; k < 64; ++k) {
                    scans.push_back(
                        {1, {comp, 0, 0, 0}, k, k, pass == 0 ? 0 : 1, pass == 0 ? 1 : 0});
                }
            }
        }
        c.scan_info = scans.data();
        c.num_scans = static_cast<int>(scans.size());
    }
    // Markers may only be written between jpeg_start_compress and the first scanline, so the Exif
    // and ICC blocks are written here.
    jpeg_start_compress(&c, TRUE);
    if (options.exifOrientation != 0) {
        const Bytes exif = ExifBlock(options.exifOrientation, options.exifBigEndian);
        jpeg_write_marker(&c, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    }
    if (!options.iccProfile.empty()) {
        jpeg_write_icc_profile(&c, options.iccProfile.data(),
                               static_cast<unsigned>(options.iccProfile.size()));
    }
    const size_t stride = static_cast<size_t>(picture.width) * picture.components;
    // For TwoComponents, pairs takes the first two samples of each pixel: i = 0, 1, 2, 3 read
    // row[0], row[1], row[3], row[4].
    std::vector<uint8_t> pairs(static_cast<size_t>(picture.width) * 2);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(picture.samples.data() + c.next_scanline * stride);
        if (options.space == Space::TwoComponents) {
            for (size_t i = 0; i < pairs.size(); ++i)
                pairs[i] = row[i / 2 * 3 + i % 2];
            row = pairs.data();
        }
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes bytes(out, out + outSize);
    free(out);
    return bytes;
}

Picture Decode(const Bytes& jpeg) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&d, TRUE);
    // Any non-gray file is asked for as RGB. Gray keeps one component, and p.components follows
    // what libjpeg reports.
    if (d.out_color_space != JCS_GRAYSCALE)
        d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    Picture p;
    p.width = static_cast<int>(d.output_width);
    p.height = static_cast<int>(d.output_height);
    p.components = d.output_components;
    // output_width and output_height are only known after jpeg_start_decompress, so the buffer is
    // sized here.
    p.samples.resize(static_cast<size_t>(p.width) * p.height * p.components);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row =
            p.samples.data() + static_cast<size_t>(d.output_scanline) * p.width * p.components;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return p;
}

FileSizeLimit::FileSizeLimit(uint64_t bytes) {
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit changes; the hard limit is kept, and the destructor puts back the saved
    // soft value.
    savedSoft_ = limit.rlim_cur;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    struct rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = savedSoft_;
    setrlimit(RLIMIT_FSIZE, &limit);
}

MemoryLimit::MemoryLimit(uint64_t bytes) {
    platform::SetPictureMemoryLimitForTesting(bytes);
}

MemoryLimit::~MemoryLimit() {
    platform::SetPictureMemoryLimitForTesting(0);
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    // trunc empties an existing file. The result is the stream state after the write, which is
    // false if opening or writing failed.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TempDir::TempDir() {
    // mkdtemp replaces the X characters in place, so it is given the string's own writable buffer.
    // It creates the folder with mode 0700, which is widened below.
    std::string pattern = (std::filesystem::temp_directory_path() / "vantoro-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    // Others may enter it, so that a test's unprivileged child meets only the permissions the
    // test sets on what lies inside.
    std::filesystem::permissions(
        path_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                   std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                   std::filesystem::perms::others_exec);
}

TempDir::~TempDir() {
    // The filesystem calls below take this error code and report failures through it instead of
    // throwing.
    std::error_code ignored;
    // Folders a test made read-only must be writable again to be removed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        if (entry.is_directory(ignored)) {
            // Owner access is added in the loop body, before the iterator's next step descends
            // into this folder, so a subfolder a test made read-only or unsearchable can still be
            // entered and emptied.
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    // The iterator does not list the root itself, so the root gets the same treatment here before
    // everything is removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace fixtures
