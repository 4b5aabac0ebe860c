// Exiv2 used from several threads at once: XMP with namespaces nobody has
// seen yet is parsed on pool threads while the main thread writes XMP. Each
// takes the program's Exiv2 lock, and every thread gets its own values back
// intact. (Without the lock, Exiv2 0.27's writer re-registers the readers'
// namespaces under them and a read now and then fails.)
#include "platform/exiv2_threads.h"

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// An XMP packet with one property in a namespace of its own, so that parsing
// it registers that namespace with Exiv2 and the XMP toolkit.
std::string packetWith(const std::string& tag, const std::string& value)
{
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:"
           + tag + "=\"http://orvinta.test/" + tag + "/\" " + tag + ":Label=\"" + value
           + "\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

TEST(Exiv2Threads, ReadersAndAWriterTakeTurnsUnderTheLock)
{
    constexpr int kThreads = 4;
    constexpr int kPackets = 60;
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < kThreads; ++t) {
        readers.emplace_back([t, &wrong] {
            for (int i = 0; i < kPackets; ++i) {
                // Appended piece by piece: GCC 12 warns falsely on "literal" + std::string in Release.
                std::string tag = "r";
                tag += std::to_string(t);
                tag += "n";
                tag += std::to_string(i);
                const std::string value = "value " + tag;
                const plat::Exiv2Lock exiv2;
                Exiv2::XmpData xmp;
                try {
                    if (Exiv2::XmpParser::decode(xmp, packetWith(tag, value)) != 0
                        || xmp["Xmp." + tag + ".Label"].toString() != value)
                        ++wrong;
                } catch (const std::exception&) {
                    ++wrong;
                }
            }
        });
    }
    // Meanwhile: registering and writing on this thread, as the rotate command does.
    int written = 0;
    for (int i = 0; i < kPackets; ++i) {
        std::string tag = "w";
        tag += std::to_string(i);
        const plat::Exiv2Lock exiv2;
        Exiv2::XmpProperties::registerNs("http://orvinta.test/" + tag + "/", tag);
        Exiv2::XmpData xmp;
        xmp["Xmp." + tag + ".Label"] = "written " + tag;
        std::string packet;
        if (Exiv2::XmpParser::encode(packet, xmp) == 0 && packet.find("written " + tag) != std::string::npos)
            ++written;
    }
    for (std::thread& reader : readers)
        reader.join();

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(written, kPackets);
}

} // namespace
