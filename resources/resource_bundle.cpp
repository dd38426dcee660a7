// The program's resources (skins, icons and string tables) are compiled into this library;
// they register themselves when the program starts.
namespace tolvarn_resources {
int bundleVersion() {
    return 1;
}
} // namespace tolvarn_resources
