/*
 * Holds one constant row of parameters per mouse family and finds a row either by MouseModel or by
 * USB product id. kModels is indexed by the enum's underlying value, and the static_asserts tie
 * each row's position to its model, so reordering either one fails to compile. The two lift-off
 * label tables are shared by value between rows: two families use the fine steps and two use the
 * wide steps. The lookups hand out references or pointers into the static array, so these stay
 * valid for the life of the program.
 */
#include "mouse/mouse_model_params.h"

#include "device/firmware_update_target.h"

namespace {

// Four labels in popup order, copied into the Harvex3389 and HarvexPro rows. Only the first label
// is the same as in kWideLiftOff.
constexpr std::array<LiftOffLabel, LIFT_OFF_DISTANCE_COUNT> kFineLiftOff{{
    {"&1 mm", "      1mm", 814},
    {"&1.2 mm", "      1.2mm", 811},
    {"&1.4 mm", "      1.4mm", 812},
    {"&1.6 mm", "      1.6mm", 813},
}};

// Four labels in popup order, copied into the Harvex and Jostrel rows.
constexpr std::array<LiftOffLabel, LIFT_OFF_DISTANCE_COUNT> kWideLiftOff{{
    {"&1 mm", "      1mm", 814},
    {"&1.5 mm", "      1.5mm", 776},
    {"&2 mm", "      2mm", 338},
    {"&3 mm", "      3mm", 339},
}};

// clang-format off
constexpr std::array<MouseModelParams, MOUSE_MODEL_COUNT> kModels{{
    {MouseModel::Harvex3389, "CHarvex3389Dlg", PID_HARVEX3389, 855, "Harvex", "Harvex 3389", 369,
     {851, 843}, {850, 844}, {840, 840}, {852, 842}, {853, 841}, {849, 845},
     350, 351, 346, 16000, kFineLiftOff, 6, UPDKIND_HARVEX3389,
     "Harvex_3389", "Harvex3389UpdateInfo.txt", "CHarvex3389", 685, "DisConnect!",
     {1227, 1228, 1229, 1230, 1231, 1232, 1233, 1234, 1235, 1236, 1237, 1238, 1239, 1240, 1243, 1244,
      1245, 1225, 1226, 1246}, 348, 349, true, 352, 52, 170, false},
    {MouseModel::Harvex, "CHarvexDlg", PID_HARVEX, 838, "Harvex", "Harvex", 347,
     {834, 834}, {833, 833}, {837, 837}, {835, 835}, {836, 836}, {832, 832},
     350, 351, 346, 7200, kWideLiftOff, 3, UPDKIND_HARVEX,
     "Harvex", "HarvexUpdateInfo.txt", "CHarvex", 685, "DisConnect!",
     {1167, 1168, 1169, 1170, 1171, 1172, 1173, 1185, 1184, 1174, 1175, 1176, 1177, 1178, 1181, 1182,
      1183, 1186, 1187, 1188}, 348, 349, true, 352, 52, 170, false},
    {MouseModel::HarvexPro, "CHarvexProDlg", PID_HARVEXPRO, 839, "Harvex", "Harvex 3360", 356,
     {843, 843}, {844, 844}, {840, 840}, {842, 842}, {841, 841}, {845, 845},
     350, 351, 346, 12000, kFineLiftOff, 5, UPDKIND_HARVEXPRO,
     "HarvexPro", "HarvexProUpdateInfo.txt", "CHarvexPro", 685, "DisConnect!",
     {1189, 1190, 1191, 1192, 1193, 1194, 1195, 1207, 1206, 1196, 1197, 1198, 1199, 1200, 1203, 1204,
      1205, 1208, 1209, 1210}, 348, 349, true, 352, 52, 170, false},
    {MouseModel::Jostrel, "CJostrelDlg", PID_JOSTREL, 822, "Jostrel", "Jostrel", 332,
     {818, 818}, {817, 817}, {821, 821}, {824, 824}, {820, 820}, {816, 816},
     335, 336, 331, 7200, kWideLiftOff, 2, UPDKIND_JOSTREL,
     "Jostrel", "JostrelUpdateInfo.txt", "CJostrel", 678, "Disconnected!",
     {1123, 1128, 1129, 1130, 1131, 1132, 1140, 1126, 1127, 1133, 1134, 1135, 1136, 1162, 1137, 1138,
      1139, 1124, 1125, 1165}, 333, 334, false, 337, 66, 220, true},
}};
// clang-format on

static_assert(kModels[static_cast<std::size_t>(MouseModel::Harvex3389)].model == MouseModel::Harvex3389);
// Each assert checks that the row at a model's index carries that model. Without these, a row
// added out of order would make mouseModelParams return another family's values.
static_assert(kModels[static_cast<std::size_t>(MouseModel::Harvex)].model == MouseModel::Harvex);
static_assert(kModels[static_cast<std::size_t>(MouseModel::HarvexPro)].model == MouseModel::HarvexPro);
static_assert(kModels[static_cast<std::size_t>(MouseModel::Jostrel)].model == MouseModel::Jostrel);

} // namespace

// The index is not checked, so model must be one of the four enumerators.
const MouseModelParams& mouseModelParams(MouseModel model) {
    return kModels[static_cast<std::size_t>(model)];
}

// A linear scan in table order that returns the first row whose productId matches. For example,
// PID_HARVEX gives the second row, and an unknown id falls through to nullptr.
const MouseModelParams* mouseModelParamsForProduct(WORD productId) {
    for (const MouseModelParams& params : kModels) {
        if (params.productId == productId)
            return &params;
    }
    return nullptr;
}

// Rows come in enum order, so position i belongs to the model with underlying value i.
const std::array<MouseModelParams, MOUSE_MODEL_COUNT>& allMouseModelParams() {
    return kModels;
}
