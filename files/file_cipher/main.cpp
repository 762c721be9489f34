// file_cipher: scrambles dragons.txt into output1.txt, then unscrambles that into output2.txt.
// Shows a class that owns two binary file streams, and bit shifts on a byte: the
// two 4-bit halves of every byte change places, so the same pass works both ways.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

// One pass over a file: every byte of the source, with its halves exchanged,
// goes to the same offset of the target.
class CipherPass {
public:
    CipherPass(const std::string& source_name, const std::string& target_name);

    void transform();
    void close_files();

private:
    std::int32_t source_size();

    std::fstream source_;   // opened for reading and writing, though the pass only reads it
    std::ofstream target_;  // created, or emptied if it exists
};

// A file that cannot be opened leaves its stream failed; the pass then reads or writes nothing.
CipherPass::CipherPass(const std::string& source_name, const std::string& target_name)
{
    source_.open(source_name, std::ios::in | std::ios::out | std::ios::binary);
    target_.open(target_name, std::ios::out | std::ios::binary);
}

// Rotating a byte left by one bit four times brings its high half down and its
// low half up: hhhhllll becomes llllhhhh, e.g. 'a' (0x61) becomes 0x16.
unsigned char swap_halves(unsigned char byte)
{
    for (int step = 0; step < 4; ++step) {
        const bool high_bit = byte / 128 != 0;
        byte = static_cast<unsigned char>(byte << 1);  // bit 7 falls off the left end
        if (high_bit) {
            byte = static_cast<unsigned char>(byte + 1);  // and comes back as bit 0
        }
    }
    return byte;
}

// The number of bytes in the source; -1 when it is not open.
std::int32_t CipherPass::source_size()
{
    source_.seekg(0, std::ios::end);
    const auto size = static_cast<std::int32_t>(source_.tellg());
    source_.seekg(0, std::ios::beg);
    return size;
}

void CipherPass::transform()
{
    // The pass handles the bytes the source holds when it starts, and no more.
    const std::int32_t bytes_to_handle = source_size();
    std::int32_t offset = 0;  // bytes handled: the position of the next byte in both files
    source_.seekg(offset, std::ios::beg);
    target_.seekp(offset, std::ios::beg);

    // Both positions are set to offset before every byte, so the byte read at an
    // offset of the source is written at the same offset of the target. Only the
    // source ends the pass: when the target cannot be written, the whole source
    // is still read.
    char current_byte = 0;
    while (offset < bytes_to_handle && source_.get(current_byte)) {
        target_.put(static_cast<char>(swap_halves(static_cast<unsigned char>(current_byte))));
        ++offset;
        source_.seekg(offset, std::ios::beg);
        target_.seekp(offset, std::ios::beg);
    }
}

void CipherPass::close_files()
{
    source_.close();
    target_.close();
}

int main()
{
    std::cout << "Welcome to the K.O.R encryption program.";

    CipherPass scramble("dragons.txt", "output1.txt");
    scramble.transform();
    scramble.close_files();  // output1.txt is complete before it is read back

    CipherPass unscramble("output1.txt", "output2.txt");
    unscramble.transform();
    unscramble.close_files();
    return 0;
}
