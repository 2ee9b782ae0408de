// Device lists and driver paths: the devices the installation supports, read
// from "deviceSupport.xml" in the version directory's bin directory or, when
// that cannot be had, from the classic drivers ("--chipinforaw") and the
// WEQ compiler ("--target-help"); and where a child program of the
// installation lies.
#pragma once

#include <string>
#include <vector>

struct GccDriver;

// Kinds of getDriverPath.
enum : int { DRV_WEQGCC = 1, DRV_DROVER = 2, DRV_DROVER18 = 3, DRV_KV8CC = 5, DRV_VYKAS = 7 };
// Bits of a list request.
enum : unsigned { DEVLIST_VYK1X = 1, DEVLIST_VYK18 = 2, DEVLIST_WEQ = 4 };

using DeviceList = std::vector<std::string>;

// The path of an existing program of the installation, or "" when there is none.
std::string getDriverPath(int kind);
// Every device of the classes in `mask`, lower case, in the order found.
DeviceList getDeviceList(unsigned mask);
DeviceList getDeviceListFromDrivers(unsigned mask);
// False when the file cannot be read as XML.
bool getDeviceListFromDeviceSupport(unsigned mask, const std::string &path, DeviceList *list);
void printDeviceList(const DeviceList &list, bool onePerLine);
// The listing of --target-help, -mprint-devices or -mprint-vyk-devices;
// ends the program with status 0.
[[noreturn]] void devices_listing(GccDriver &d, const char *which);
