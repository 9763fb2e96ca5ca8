/*
 * Walks a JPEG's markers the way stb_image does, recording which Huffman and quantisation table
 * slots have been defined, the frame's components, and which components a scan has filled.
 * CheckJpeg drives the walk from just after the start-of-image marker and hands each
 * length-carrying segment to the Check method for its marker. It stops at the end-of-image marker
 * with a verdict on whether every component was filled. Check keeps its flags across segments, so
 * a table counts only if its segment came before the scan that uses it. Reader turns every read
 * past the data into a zero instead of a fault.
 */
#include "JpegCheck.h"

#include <algorithm>

namespace Osp { namespace Media {

namespace {

const byte SOF_BASELINE = 0xC0;
const byte SOF_EXTENDED = 0xC1;
const byte SOF_PROGRESSIVE = 0xC2;
const byte DHT = 0xC4;
const byte SOS = 0xDA;
const byte DQT = 0xDB;
const byte EOI = 0xD9;
// Table selectors index arrays of this size, so any selector at or above it is out of range here.
const unsigned TABLE_SLOTS = 4;
const unsigned MAX_COMPONENTS = 4;
const std::size_t MAX_HUFFMAN_CODES = 256;

// The bytes as stb_image reads them: past the end, zeros.
class Reader {
public:
    Reader(const byte* data, std::size_t length) : m_data(data), m_length(length) {}
    // Because reads past the end give zero, a cut segment reads as zero counts and slot zero
    // rather than as stray memory.
    unsigned At(std::size_t index) const { return index < m_length ? m_data[index] : 0; }
    std::size_t Be16(std::size_t index) const { return (std::size_t(At(index)) << 8) | At(index + 1); }

private:
    const byte* m_data;
    std::size_t m_length;
};

struct Component {
    unsigned id = 0;
    unsigned quantisation = 0;  // table slot
    bool filled = false;        // by a scan (a first DC scan, when progressive)
};

class Check {
public:
    explicit Check(const Reader& in) : m_in(in) {}

    // Tables follow one another while the segment's length says more is
    // left, even past its end; a table stb_image refuses ends the segment.
    bool ReadHuffmanTables(std::size_t body, long long left)
    {
        // left counts down the declared segment length, and each table takes 17 bytes (its class
        // and slot byte plus sixteen counts) plus its codes. Example: counts summing to 12 consume
        // 29 bytes, so a segment length of 31 (left 29) holds exactly one table.
        while (left > 0) {
            const unsigned kind = m_in.At(body);
            if ((kind >> 4) > 1 || (kind & 15) >= TABLE_SLOTS) {
                return true;
            }
            std::size_t codes = 0;
            for (std::size_t i = 1; i <= 16; ++i) {
                codes += m_in.At(body + i);
            }
            if (codes > MAX_HUFFMAN_CODES) {
                return false;
            }
            ((kind >> 4) == 0 ? m_dc : m_ac)[kind & 15] = true;
            body += 17 + codes;
            left -= static_cast<long long>(17 + codes);
        }
        return true;
    }

    void ReadQuantisationTables(std::size_t body, long long left)
    {
        // This is the same walk as ReadHuffmanTables, but a bad class or slot only ends the
        // segment and never fails the check.
        while (left > 0) {
            const unsigned kind = m_in.At(body);
            if ((kind >> 4) > 1 || (kind & 15) >= TABLE_SLOTS) {
                return;
            }
            m_quantisation[kind & 15] = true;
            const std::size_t size = (kind >> 4) != 0 ? 129 : 65;  // 16-bit or 8-bit entries
            body += size;
            left -= static_cast<long long>(size);
        }
    }

    void ReadFrame(std::size_t body, bool progressive)
    {
        m_progressive = progressive;
        // A frame that declares more than four components has only its first four recorded. Each
        // component takes three bytes after the count: id, sampling, then quantisation slot.
        m_componentCount = std::min(m_in.At(body + 5), MAX_COMPONENTS);
        for (unsigned i = 0; i < m_componentCount; ++i) {
            // A new frame resets each recorded component's filled flag, so only scans after the
            // last frame count.
            m_components[i] = Component();
            m_components[i].id = m_in.At(body + 6 + 3 * i);
            m_components[i].quantisation = m_in.At(body + 8 + 3 * i);
        }
    }

    // Every table the scan decodes with must be defined by now.
    bool ReadScan(std::size_t body)
    {
        const unsigned count = m_in.At(body);
        // The scan header lists count pairs of component id and selectors, and the spectral start
        // follows them, with the approximation byte two bytes later. Example: count 3 puts the
        // spectral start at body + 7 and the approximation byte at body + 9.
        const std::size_t spectral = body + 1 + 2 * std::size_t(count);
        // In a progressive picture, only a scan that starts at spectral position 0 with a zero
        // high approximation nibble is a first DC pass, and only one that starts above 0 is an AC
        // pass. A baseline scan is both.
        const bool firstDc = !m_progressive || (m_in.At(spectral) == 0 && (m_in.At(spectral + 2) >> 4) == 0);
        const bool ac = !m_progressive || m_in.At(spectral) > 0;
        for (unsigned i = 0; i < count && i < MAX_COMPONENTS; ++i) {
            Component* component = Find(m_in.At(body + 1 + 2 * i));
            const unsigned selectors = m_in.At(body + 2 + 2 * i);
            if (component == nullptr || component->quantisation >= TABLE_SLOTS || (selectors >> 4) >= TABLE_SLOTS ||
                (selectors & 15) >= TABLE_SLOTS) {
                continue;  // stb_image refuses the scan
            }
            // A missing table fails the whole picture, whereas an out-of-range selector or an
            // unknown component only skips that entry.
            if (!m_quantisation[component->quantisation] || (firstDc && !m_dc[selectors >> 4]) ||
                (ac && !m_ac[selectors & 15])) {
                return false;
            }
            component->filled = component->filled || firstDc;
        }
        return true;
    }

    bool AllComponentsFilled() const
    {
        // With no frame seen the count is zero, and all_of over an empty range is true.
        return std::all_of(m_components, m_components + m_componentCount,
                           [](const Component& component) { return component.filled; });
    }

private:
    Component* Find(unsigned id)
    {
        for (unsigned i = 0; i < m_componentCount; ++i) {
            if (m_components[i].id == id) {
                return &m_components[i];
            }
        }
        return nullptr;
    }

    const Reader& m_in;
    bool m_dc[TABLE_SLOTS] = {};
    bool m_ac[TABLE_SLOTS] = {};
    bool m_quantisation[TABLE_SLOTS] = {};
    bool m_progressive = false;
    unsigned m_componentCount = 0;
    Component m_components[MAX_COMPONENTS];
};

}  // namespace

result CheckJpeg(const byte* data, std::size_t length)
{
    const Reader in(data, length);
    Check check(in);
    std::size_t position = 2;  // after the start-of-image marker
    // data is indexed directly here, so the walk needs position + 1 inside the data before it
    // looks at a marker pair.
    while (position + 1 < length) {
        if (data[position] != 0xFF) {
            ++position;  // entropy-coded data
            continue;
        }
        const byte marker = data[position + 1];
        if (marker == EOI) {
            // stb_image decodes only what ends here.
            return check.AllComponentsFilled() ? E_SUCCESS : E_INVALID_DATA;
        }
        // These markers carry no length field, so the walk steps over them instead of reading a
        // segment length.
        const bool standalone =
            marker == 0x00 || marker == 0xFF || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
        if (standalone) {
            position += marker == 0xFF ? 1 : 2;  // a fill byte may be followed by the marker
            continue;
        }
        // If the length bytes are cut, Be16 reads zero, so segmentLength is 0 and left is -2. The
        // table readers then do nothing, and the walk still advances by two.
        const std::size_t segmentLength = in.Be16(position + 2);
        const std::size_t body = position + 4;
        const long long left = static_cast<long long>(segmentLength) - 2;
        bool valid = true;
        if (marker == DHT) {
            valid = check.ReadHuffmanTables(body, left);
        } else if (marker == DQT) {
            check.ReadQuantisationTables(body, left);
        } else if (marker == SOF_BASELINE || marker == SOF_EXTENDED || marker == SOF_PROGRESSIVE) {
            check.ReadFrame(body, marker == SOF_PROGRESSIVE);
        } else if (marker == SOS) {
            valid = check.ReadScan(body);
        }
        if (!valid) {
            return E_INVALID_DATA;
        }
        // This steps over the marker's two bytes plus the declared length, which already includes
        // its own two bytes. Markers not listed above are skipped this way, unread.
        position += 2 + segmentLength;
    }
    return E_SUCCESS;  // no end-of-image marker: stb_image refuses it
}

}}  // namespace Osp::Media
