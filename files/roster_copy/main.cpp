// roster_copy: copies dragons.txt to dragons2.txt, one byte at a time.
// Shows binary file streams and their positions: the byte read at an offset of
// the roster is written at the same offset of the copy.
#include <cstdint>
#include <fstream>

int main()
{
    const char source_name[] = "dragons.txt";
    const char copy_name[] = "dragons2.txt";
    std::int32_t offset = 0;  // bytes copied so far: the position of the next byte in both files

    // Binary streams translate no line ends, so CR LF is copied as the two bytes it is.
    std::ifstream source(source_name, std::ios::binary);
    std::ofstream copy(copy_name, std::ios::binary);
    source.seekg(offset, std::ios::beg);
    copy.seekp(offset, std::ios::beg);

    // Both positions are set to offset before every byte, so each byte read at an
    // offset of the roster is written at the same offset of the copy. The loop
    // ends at the end of the roster, or as soon as either stream fails, e.g. a
    // full disk.
    char current_byte = 0;
    source.get(current_byte);
    while (source.good() && copy.good()) {
        copy.put(current_byte);
        ++offset;
        source.seekg(offset, std::ios::beg);
        copy.seekp(offset, std::ios::beg);
        source.get(current_byte);
    }

    source.close();
    copy.close();
    return 0;
}
