// Writes the seed corpora: valid files from the program's own writers and replies of a sound
// device, plus a few near misses. Usage: fuzz_make_seeds <corpus folder>.
#include "device/kram_table.h"
#include "device/suf_file.h"
#include "keyboards/qxk_file.h"
#include "keyboards/split_data_file.h"
#include "keypads/keypad_reprogram_block.h"
#include "macros/macro_file.h"
#include "platform/byte_order.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Corpus folder from the command line. main sets it before any seed group runs, because every path
// seed builds starts from it.
std::filesystem::path g_root;

// Writes the bytes to <root>/<target>/<name> and creates the target folder first. Opening with
// trunc means a second run replaces each seed instead of appending to it.
void seed(const std::string& target, const std::string& name, const std::vector<BYTE>& bytes) {
    const auto folder = g_root / target;
    std::filesystem::create_directories(folder);
    std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Text seeds are written byte for byte as the string holds them, with no terminator added and no
// newline translation, because they go through the binary byte overload.
void seed(const std::string& target, const std::string& name, const std::string& text) {
    seed(target, name, std::vector<BYTE>(text.begin(), text.end()));
}

// Copies any range that has begin and end, such as the fixed images the block encoders return,
// into the byte vector that seed takes.
template <typename Image>
std::vector<BYTE> bytesOf(const Image& image) {
    return {image.begin(), image.end()};
}

void sufSeeds() {
    // Header plus 64 payload bytes, all zero until the family tag, the two ids and the payload
    // pattern are written in.
    std::vector<BYTE> file(SUF_HEADER_SIZE + 64, 0);
    const SufTag& tag = SufFamilyTags[SUF_COMPARED_TAG];
    std::copy(tag.begin(), tag.end(), file.begin());
    platform::putU16(file, SUF_PRODUCT_ID_OFFSET, PID_DORLANITE);
    platform::putU16(file, SUF_VENDOR_ID_OFFSET, HID_VID);
    // The payload is i * 13 cut to a byte, so the bytes vary without a random source; at index 20,
    // for example, 260 is stored as 4.
    for (std::size_t i = SUF_HEADER_SIZE; i < file.size(); ++i)
        file[i] = static_cast<BYTE>(i * 13);
    seed("suf_file", "firmware.suf", file);
    // Resizing down keeps the tag and the ids but drops the payload, so this seed is a header with
    // nothing after it.
    file.resize(SUF_HEADER_SIZE);
    seed("suf_file", "header-only.suf", file);
    seed("suf_file", "table-setting", " 5AC3178E29F46BD03E9147AC027DB865\n");
}

void kramSeeds() {
    std::vector<DeviceMacro> macros(3);
    macros[0].itemCount = 2;
    macros[0].items.resize(2);
    macros[0].items[0].word = 0x0004;
    macros[0].items[0].delay = 30;
    macros[0].items[1].word = 0x8004;
    // Items is never resized for this macro, so its vector stays empty next to the no-steps count.
    macros[1].itemCount = DEVICE_MACRO_NO_STEPS;
    macros[2].itemCount = 1;
    macros[2].items.resize(1);
    macros[2].items[0].word = 0x0100;
    macros[2].items[0].data[0] = 5;
    // The magic takes the first KRAM_MAGIC_SIZE bytes, written by putU32 at offset 0, and the
    // built image is appended after it.
    std::vector<BYTE> table(KRAM_MAGIC_SIZE);
    platform::putU32(table, 0, KRAM_MAGIC);
    const auto image = buildKramImage(macros);
    table.insert(table.end(), image.begin(), image.end());
    seed("kram_table", "three-macros", table);
    // Cut to 100 bytes, or padded with zeros if the whole were shorter, so the table ends partway.
    table.resize(100);
    seed("kram_table", "cut-short", table);
}

void deviceSeeds() {
    // mode, region, address (2), size (2), resends; then the script: zeros answer well.
    seed("device_reply", "read-sound", std::vector<BYTE>{0, REGION_DATAFLASH, 0x00, 0x10, 120, 0, 6});
    // Unlike read-sound, script bytes follow the seven leading ones, so the scripted device's
    // moves come from them instead of the used-up script's plain answers.
    seed("device_reply", "read-resent",
         std::vector<BYTE>{0, REGION_DATAFLASH, 0x00, 0x10, 60, 0, 6, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0});
    // Once these script bytes run out, the backend answers every command well, so the run still
    // ends.
    seed("device_reply", "read-unplugged",
         std::vector<BYTE>{0, REGION_DATAFLASH, 0x00, 0x10, 60, 0, 6, 0, 0, 0, 3, 1, 7});
    seed("device_reply", "write-sound", std::vector<BYTE>{1, REGION_DATAFLASH, 0x00, 0x10, 100, 0, 10, 0, 6});
    seed("device_reply", "write-refused",
         std::vector<BYTE>{1, REGION_DATAFLASH, 0x00, 0x10, 100, 0, 10, 0, 6, 0, 0, 0, 0, 0, 4, 0, 4, 0, 5,
                           3});
    seed("device_reply", "leds", std::vector<BYTE>{2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 1, 0, 0, 0});
    seed("device_reply", "leds-short-reply", std::vector<BYTE>{2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 5, 4, 6, 1, 2});
    // Writes that a sound device takes whole: a key map, the macro store, the mouse's table.
    seed("device_reply", "keymap-write-sound", std::vector<BYTE>{5, 1, 3, 0, 1, 2, 3, 0, 0, 0, 4, 0});
    seed("device_reply", "kram-write-sound", std::vector<BYTE>{6, 1, 0, 2, 0, 0, 7, 2, 4, 0, 30, 0, 1});
    seed("device_reply", "profile-table-write-sound", std::vector<BYTE>{7, 1, 3, 5, 0, 1});
}

// Each target gets well-formed lines next to malformed ones in the same seed: a lowercase id
// without 0x plus an extra empty field, an id that is no hex, and a file name that climbs up with
// ../.
void textSeeds() {
    seed("update_info", "models",
         "Dorlanite\t0x1C6CA002\t1.2.9\tDorlanite_1.2.9.suf\r\n"
         "NumPad\t1c6ca010\t\t2.0\tNumPad.suf\n"
         "Broken\tzz\t1.0\tx.suf\n"
         "Escape\t0x1C6CA011\t1.0.0\t../x.suf\n");
    seed("update_info", "version", " +12.300.-4");
    // EventDelay=4294967295 is the largest value the settings number rule takes; cast through 32
    // bits, it is kept as -1.
    seed("settings_store", "settings",
         "[Initialization]\nMacroOptions=136\nRecOptions=183\nGameWidth=2560\nEventDelay=4294967295\n"
         "WindowSX=-100\n");
    // After one valid entry come a line with no name, an unclosed section header, a value that is
    // no number and a stray quote.
    seed("settings_store", "garbled", "[Initialization]\nMacroOptions=1\n=\n[Other\nRecOptions=abc\n\"x=1\n");
    seed("led_switches", "all", "led1 on led2 off led3 controloff led6 on");
    seed("led_switches", "hide", "/hide");
    seed("socket_name", "vendor", "1c6c_a002_00_ff00_0000.sock");
    seed("socket_name", "keyboard", "1c6c_a002_01_0001_0006.sock");
    seed("bare_file_name", "plain", "Dorlanite_1.2.9.suf");
    seed("bare_file_name", "up", "../Dorlanite.suf");
    // Blanks, a percent escape, '#' and '?' in one name, to go with the plain name and the one
    // that climbs up.
    seed("bare_file_name", "blank and percent", "a b%20c#d?.suf");
    seed("download", "ok", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
    seed("download", "not-found", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found");
    seed("download", "chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
    seed("download", "redirect", "HTTP/1.1 302 Found\r\nLocation: /other\r\nContent-Length: 0\r\n\r\n");
    // Content-Length promises 500 bytes, but only 3 body bytes follow.
    seed("download", "cut", "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\nhel");
    // Read with the import target's rules: the Mouse lines give x 120, y 200; "Delay 50" reads 50
    // from after its last blank; "Nope" matches no key, so its KeyPress reuses the last key found;
    // "Comment line" is of no known kind and adds nothing.
    seed("mcr_import", "recorder",
         "Keyboard : A : KeyDown\r\nDELAY : 100\r\nKeyboard : A : KeyUp\r\n"
         "Mouse : C120 : 200 : LeftButtonDown\r\nMouse : C120 : 200 : Wheel : -120\r\n"
         "Mouse : 1 : 2 : Click\r\nDelay 50\r\nKeyboard : Nope : KeyPress\r\nComment line\r\n");
    seed("mcr_import", "key-before-any", "Keyboard : NoSuchKey : KeyDown\nDelay x\n");
    // Traced: -5 is skipped; 2147483648 is clamped to 2147483647; -0 reads 0; "\t+7" reads 7 after
    // the tab and the sign are dropped; 00012abc reads 12; fourteen nines saturate to 2147483647;
    // "DELAY :" leaves ":" and is skipped; the wheel amount clamps to -2147483648.
    seed("mcr_import", "delays",
         "DELAY : 0\nDelay -5\nDELAY : 2147483648\nDELAY : -0\nDelay \t+7\nDELAY   00012abc\n"
         "Delay 99999999999999\nDELAY :\nMouse : C1 : 2 : Wheel : -2147483649\n");
}

// Each record format gets a valid image from its own encoder, then a copy that breaks one rule: a
// raised count, or one byte past the block.
void fileSeeds() {
    FullReprogramBlock full = EmptyReprogramBlock();
    full.Count = 1;
    full.Records[0].SourceKeys[0] = 0x01;
    full.Records[0].Target[0] = 0x04;
    seed("qxk_file", "one-record.QXK", bytesOf(full.encode()));
    full.Count = 111;
    seed("qxk_file", "count-over.QXK", bytesOf(full.encode()));

    // Brace-initialised to zeros, so the magic has to be set by SetReprogramMagic before encoding.
    SplitReprogramBlock split{};
    SetReprogramMagic(split);
    split.Count = 2;
    split.Records[0].SourceKeys[1] = 0x10;
    split.Records[1].Target[2] = 0x20;
    seed("qxd_file", "two-records.QXD", bytesOf(split.encode()));
    split.Count = 101;
    seed("qxd_file", "count-over.QXD", bytesOf(split.encode()));

    KeypadReprogramBlock keypad = emptyKeypadBlock(KeypadKind::NumPad);
    keypad.Count = 1;
    keypad.Records[0].SourceKeys[0] = 0x02;
    keypad.Records[0].Target[0] = 0x05;
    std::vector<BYTE> keypadFile = bytesOf(keypad.encode());
    seed("qxn_file", "one-record.QXN", keypadFile);
    // The .QXN check asks only for at least KEYPAD_BLOCK_SIZE bytes, so a file one byte longer is
    // still one the target must take.
    keypadFile.push_back(0xEE);
    seed("qxn_file", "extra-byte.QXN", keypadFile);

    // The second name has a non-ASCII letter. Only the first macro gets events: a key, then a
    // delay of 100.
    MacroList macros{CMacro::New(QStringLiteral("Macro 1")), CMacro::New(QStringLiteral("Makro \u00fc"))};
    macros[0].events.push_back({MACRO_EVENT_KEY, 0x41, 0, 0});
    macros[0].events.push_back({MACRO_EVENT_DELAY, 100, 0, 0});
    const QByteArray file = EncodeMacroFile(macros);
    seed("macro_file", "two-macros.mac", std::vector<BYTE>(file.begin(), file.end()));
    // Four zero bytes that come from no encoder, standing for a file with an empty list.
    seed("macro_file", "empty-list.mac", std::vector<BYTE>(4, 0));
}

} // namespace

int main(int argc, char** argv) {
    // Anything other than exactly one argument prints the usage and exits with 2, before any file
    // is written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    sufSeeds();
    kramSeeds();
    deviceSeeds();
    textSeeds();
    fileSeeds();
    return 0;
}
