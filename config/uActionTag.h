#pragma once
// The Tag of every action of the main window. A Tag is at once the action's place in
// the operator's permission string, what the main window opens for it, and the frame
// and page the frame host shows, so every one of those uses these names.
enum class TActionTag : int {
    None = 0,
    ReLogin = 1,
    StaffPage = 7,  // the employee page of the staff frame alone
    BaseSetting = 11,
    GeneralSetting = 12,
    Operator = 13,
    ChgPwd = 14,
    DebugLock = 15,
    Connection = 19,
    GuestCard = 21,
    GuestCheckin = 22,
    GroupReservation = 23,
    GroupCheckin = 24,
    GroupCheckout = 25,
    CheckCard = 26,
    TimeCard = 27,
    DisabledCard = 28,
    TerminatingCard = 31,
    ControlCard = 32,
    EmptyCardPage33 = 33,  // a card host page with no frame
    FloorCard = 34,
    GafferCard = 35,
    MultifunctionCard = 36,
    SecurityCard = 37,
    EmployeeCard = 38,
    PassageCard = 39,
    EmptyCardPage40 = 40,  // a card host page with no frame
    AccessRecord = 41,
    DataQuery = 42,
    DataBackup = 43,
    DataRestore = 44,
    GroupQuery = 45,
    ReadCardPatrol = 46,
    // From here on the actions run without a permission check.
    Exit = 50,
    Help = 52,
    About = 53,
    ViewIcon = 61,
    ViewSmallIcon = 62,
    ViewList = 63,
    ViewReport = 64,
    ViewClean = 65,
    ViewReserve = 66,
    ViewDisabled = 67,
    SingleService = 70,
    GroupService = 71,
};

constexpr int TagNumber(TActionTag tag) { return static_cast<int>(tag); }
constexpr TActionTag ActionTagOf(int number) { return static_cast<TActionTag>(number); }
// The first Tag whose action needs no permission character.
constexpr TActionTag kFirstUncheckedTag = TActionTag::Exit;
