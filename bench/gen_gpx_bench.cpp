// Writes a GPS track and a folder of small photos whose capture times fall
// near its points, for the GPX matching benchmark.
//
//   gen_gpx_bench OUTDIR [--points N] [--photos M] [--hour H] [--tolerance T] [--seed S]
//
// OUTDIR/track.gpx holds N points one segment long, 61 to 90 seconds apart
// (more than twice any tolerance the program offers, so that at most one
// point lies within the tolerance of any moment). OUTDIR/photos/ holds M
// JPEGs: a fifth taken at the second of a point, most within the tolerance
// T of one, some a little beyond it, and one in twenty without any EXIF.
// The camera's clock runs H hours ahead of UTC.
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

std::string isoTime(long long seconds, char dateSep, char middle, char timeSep)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[80];
    std::snprintf(text, sizeof text, "%04d%c%02d%c%02d%c%02d%c%02d%c%02d", tm.tm_year + 1900, dateSep, tm.tm_mon + 1,
                  dateSep, tm.tm_mday, middle, tm.tm_hour, timeSep, tm.tm_min, timeSep, tm.tm_sec);
    return text;
}

void put16(std::vector<unsigned char>& b, unsigned v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}

void put32(std::vector<unsigned char>& b, unsigned v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// APP1 with IFD0 (orientation, pointer to the EXIF IFD) and an EXIF IFD
// holding DateTimeOriginal, as a camera writes them (little-endian).
std::vector<unsigned char> exifWithCapture(const std::string& dateTime)
{
    std::vector<unsigned char> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
    put16(tiff, 2);                 // IFD0: two entries
    put16(tiff, 0x0112); put16(tiff, 3); put32(tiff, 1); put16(tiff, 1); put16(tiff, 0); // Orientation 1
    put16(tiff, 0x8769); put16(tiff, 4); put32(tiff, 1); put32(tiff, 38);               // EXIF IFD at 38
    put32(tiff, 0);
    put16(tiff, 1);                 // EXIF IFD: one entry
    put16(tiff, 0x9003); put16(tiff, 2); put32(tiff, 20); put32(tiff, 56);              // DateTimeOriginal at 56
    put32(tiff, 0);
    for (char c : dateTime)
        tiff.push_back(static_cast<unsigned char>(c));
    tiff.push_back(0);
    std::vector<unsigned char> seg = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    seg.insert(seg.end(), tiff.begin(), tiff.end());
    const size_t len = seg.size() - 2;
    seg[2] = static_cast<unsigned char>(len >> 8);
    seg[3] = static_cast<unsigned char>(len & 0xFF);
    return seg;
}

std::vector<unsigned char> smallJpeg(unsigned seed)
{
    const int w = 160, h = 120;
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = static_cast<unsigned char>((x * 255 / w + seed) & 0xFF);
            p[1] = static_cast<unsigned char>((y * 255 / h + seed * 7) & 0xFF);
            p[2] = static_cast<unsigned char>((seed * 13) & 0xFF);
        }
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, rgb.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_420, 85, 0);
    std::vector<unsigned char> jpeg(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    return jpeg;
}

bool writeFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR [--points N] [--photos M] [--hour H] [--tolerance T] [--seed S]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    int points = 100000, photos = 1000, hour = 0, tolerance = 5;
    unsigned seed = 1;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (flag == "--points") points = value;
        else if (flag == "--photos") photos = value;
        else if (flag == "--hour") hour = value;
        else if (flag == "--tolerance") tolerance = value;
        else if (flag == "--seed") seed = unsigned(value);
    }
    std::filesystem::create_directories(out / "photos");
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> gap(61, 90);
    std::normal_distribution<double> step(0.0, 0.0004);

    // The track.
    std::vector<long long> times(points);
    std::ofstream gpx(out / "track.gpx");
    gpx << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx version=\"1.1\" creator=\"gen_gpx_bench\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
           "<trk><name>Bench</name><trkseg>\n";
    long long t = 1521007200; // 2018-03-14T06:00:00Z
    double lat = 40.4168, lon = -3.7038, ele = 650;
    char line[256];
    for (int i = 0; i < points; ++i) {
        times[i] = t;
        std::snprintf(line, sizeof line, "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%.1f</ele><time>%sZ</time></trkpt>\n",
                      lat, lon, ele, isoTime(t, '-', 'T', ':').c_str());
        gpx << line;
        t += gap(rng);
        lat += step(rng);
        lon += step(rng);
        ele += step(rng) * 5000;
    }
    gpx << "</trkseg></trk>\n</gpx>\n";
    gpx.close();

    // The photos.
    std::uniform_int_distribution<int> pick(0, points - 1);
    std::uniform_int_distribution<int> kind(0, 99);
    std::uniform_int_distribution<int> within(1, tolerance > 0 ? tolerance : 1);
    std::uniform_int_distribution<int> beyond(1, 10);
    std::uniform_int_distribution<int> sign(0, 1);
    for (int i = 0; i < photos; ++i) {
        const int k = pick(rng);
        const int what = kind(rng);
        long long offset = 0;
        if (what >= 20 && what < 80)
            offset = within(rng);
        else if (what >= 80)
            offset = tolerance + beyond(rng);
        if (sign(rng))
            offset = -offset;
        std::vector<unsigned char> jpeg = smallJpeg(unsigned(i));
        if (what < 95) {
            const std::vector<unsigned char> exif = exifWithCapture(isoTime(times[k] + hour * 3600LL + offset, ':', ' ', ':'));
            // After the JFIF segment, where cameras and editors put it.
            size_t at = 2;
            if (jpeg.size() > 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0)
                at = 4 + ((size_t(jpeg[4]) << 8) | jpeg[5]);
            jpeg.insert(jpeg.begin() + std::ptrdiff_t(at), exif.begin(), exif.end());
        }
        char name[32];
        std::snprintf(name, sizeof name, i % 3 ? "IMG_%04d.JPG" : "img_%04d.jpg", i);
        if (!writeFile(out / "photos" / name, jpeg)) {
            std::fprintf(stderr, "cannot write %s\n", name);
            return 1;
        }
    }
    std::printf("track: %d points, photos: %d\n", points, photos);
    return 0;
}
