// Device lists and driver paths (see devices.h).
#include "kv8-cc/devices.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"
#include "common/osdep.h"
#include "common/uxml2.h"
#include "common/vector.h"
#include "kv8-cc/gccdrv.h"

namespace {

std::string lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The class values (2, 4, 8) and the request bits (1, 2, 4) differ, so they cannot be tested
// against each other directly. An unknown class matches no mask.
bool selected(unsigned mask, uint32_t cls) {
  return (cls == DEV_VYK1X && (mask & DEVLIST_VYK1X)) || (cls == DEV_VYK18 && (mask & DEVLIST_VYK18)) ||
         (cls == DEV_WEQ && (mask & DEVLIST_WEQ));
}

// Standard error pointed at a temporary file (standard output when none can
// be made) while the drivers are asked, so their complaints stay unseen.
class QuietStderr {
 public:
  QuietStderr() {
    // Flushed before the switch so that pending text still reaches the real standard error; the
    // destructor flushes again before switching back.
    std::fflush(stderr);
    saved_ = dup(2);
    char *name = osdep_tmpFile();
    file_ = name ? std::fopen(name, "w") : nullptr;
    free(name);
    // Descriptor 2 itself is replaced, not just the stream, because child processes inherit the
    // descriptor.
    dup2(file_ ? fileno(file_) : 1, 2);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
    if (file_) std::fclose(file_);
  }
  // A copy would restore and close the same saved descriptor a second time.
  QuietStderr(const QuietStderr &) = delete;
  QuietStderr &operator=(const QuietStderr &) = delete;

 private:
  int saved_ = -1;
  FILE *file_ = nullptr;
};

// Every line of a captured output, without its line end.
std::vector<std::string> captureLines(FILE *f) {
  std::vector<std::string> lines;
  std::string cur;
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += static_cast<char>(c);
    }
  }
  // Keeps a last line that has no line end; output that ends in a newline adds no empty extra
  // line.
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

bool getVYKDeviceList_helper(int kind, DeviceList *list) {
  std::string driver = getDriverPath(kind);
  if (driver.empty()) {
    if (kvdebug_assertLevel() != 0) db_assert("driver != NULL", __FILE__, __LINE__);
    return false;
  }
  FILE *f = osdep_popen_command(driver.c_str(), "--chipinforaw", nullptr);
  if (!f) return false;
  for (std::string line : captureLines(f)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Cuts at the last colon, so "A:B:C" yields "a:b"; lines without a colon are not device lines
    // and are skipped.
    size_t colon = line.rfind(':');
    if (colon == std::string::npos) continue;
    list->push_back(lower(line.substr(0, colon)));
  }
  osdep_pclose(f);
  return true;
}

bool getWEQDeviceList(DeviceList *list) {
  std::string gcc = getDriverPath(DRV_WEQGCC);
  if (gcc.empty()) return false;
  FILE *f = osdep_popen_command(gcc.c_str(), "--target-help", nullptr);
  if (!f) return false;
  bool inList = false;
  for (const std::string &line : captureLines(f)) {
    if (!inList) {
      // The heading only switches collection on, and names are taken from the next line on, until
      // a line that begins with "Linker".
      inList = line.compare(0, 15, "Known MCU names") == 0;
      continue;
    }
    if (line.compare(0, 6, "Linker") == 0) break;
    size_t i = 0;
    while (i < line.size()) {
      size_t j = line.find_first_of(" \t\n", i);
      std::string w = line.substr(i, j == std::string::npos ? std::string::npos : j - i);
      // Leading or repeated blanks give empty words, which are dropped. For " a b" the words are
      // "", "a" and "b"; the last has no separator after it and ends the loop.
      if (!w.empty() && w != "weq1") list->push_back(lower(w));
      if (j == std::string::npos) break;
      i = j + 1;
    }
  }
  osdep_pclose(f);
  return true;
}

}  // namespace

std::string getDriverPath(int kind) {
  std::string dir, name;
  auto in = [](int k, const char *sub) -> std::string {
    const char *d = kvinstdir(k);
    return d ? std::string(d) + sub : std::string();
  };
  switch (kind) {
    case DRV_WEQGCC: dir = in(KVINSTDIR_WEQ, "/bin"); name = "weq-gcc"; break;
    case DRV_DROVER: dir = in(KVINSTDIR_FAMILY, "/bin"); name = "drover"; break;
    case DRV_DROVER18: dir = in(KVINSTDIR_FAMILY, "/bin"); name = "drover18"; break;
    case DRV_KV8CC: dir = in(KVINSTDIR_BIN, ""); name = "kv8-cc"; break;
    case DRV_VYKAS: dir = in(KVINSTDIR_VYKAS, "/bin"); name = "vyk-as"; break;
    default: return std::string();
  }
  // An unknown installation directory leaves dir empty; without this test the path would become
  // "/name" at the root of the file system.
  if (dir.empty()) return std::string();
  std::string p = dir + "/" + name;
  if (osdep_exists(p.c_str())) return p;
  // The two classic drivers may also be installed with a "d" at the end, so "droverd" is tried
  // when "drover" does not exist.
  if (kind == DRV_DROVER || kind == DRV_DROVER18) {
    p += "d";
    if (osdep_exists(p.c_str())) return p;
  }
  return std::string();
}

// Walks two levels below the root and takes every attribute value of the inner elements as a
// possible device name, whatever the attribute is called; option_DeviceType and the mask then
// filter them. The result is true even when nothing was selected, so getDeviceList does not fall
// back to the drivers for an empty match.
bool getDeviceListFromDeviceSupport(unsigned mask, const std::string &path, DeviceList *list) {
  FILE *f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  XmlNode *root = uxml_read(f);
  std::fclose(f);
  if (!root) return false;
  Vector *groups = root->children;
  for (uint32_t g = 0; groups && g < vec_size(groups); g++) {
    auto *group = static_cast<XmlNode *>(vec_elementAt(groups, g));
    for (uint32_t e = 0; group->children && e < vec_size(group->children); e++) {
      auto *elem = static_cast<XmlNode *>(vec_elementAt(group->children, e));
      for (uint32_t a = 0; elem->attributes && a < vec_size(elem->attributes); a++) {
        auto *attr = static_cast<XmlAttribute *>(vec_elementAt(elem->attributes, a));
        if (!attr->value) {
          if (kvdebug_assertLevel() != 0) db_assert("chipname != NULL", __FILE__, __LINE__);
          continue;
        }
        std::string name = lower(attr->value);
        if (selected(mask, option_DeviceType(name))) list->push_back(name);
      }
    }
  }
  // The names were copied into the list as strings, so the tree can go now.
  uxml_destroyTree(root);
  return true;
}

DeviceList getDeviceListFromDrivers(unsigned mask) {
  DeviceList list;
  // Must outlive the calls below, as its destructor restores standard error. A driver that cannot
  // be asked simply adds no names, because the results are ignored.
  QuietStderr quiet;
  if (mask & DEVLIST_VYK1X) getVYKDeviceList_helper(DRV_DROVER, &list);
  if (mask & DEVLIST_VYK18) getVYKDeviceList_helper(DRV_DROVER18, &list);
  if (mask & DEVLIST_WEQ) getWEQDeviceList(&list);
  return list;
}

DeviceList getDeviceList(unsigned mask) {
  const char *bin = kvinstdir(KVINSTDIR_BIN);
  std::string path = std::string(bin ? bin : ".") + "/deviceSupport.xml";
  if (osdep_exists(path.c_str())) {
    DeviceList list;
    if (getDeviceListFromDeviceSupport(mask, path, &list)) return list;
    msg_print("::: warning: deviceSupport.xml could not be read. Supported device list may be inaccurate");
  } else {
    msg_print("::: warning: deviceSupport.xml missing. Supported device list may be inaccurate");
  }
  return getDeviceListFromDrivers(mask);
}

void printDeviceList(const DeviceList &list, bool onePerLine) {
  if (list.empty()) return;
  for (size_t i = 0; i < list.size(); i++) {
    if (onePerLine) {
      std::printf("%s\n", list[i].c_str());
    } else {
      std::printf("%20s ", list[i].c_str());
      // Breaks after indexes 3, 7 and so on, giving four columns; with five names the fifth stands
      // on a second line that the final newline ends.
      if (i % 4 == 3) std::printf("\n");
    }
  }
  if (!onePerLine) std::printf("\n");
}

void devices_listing(GccDriver &d, const char *which) {
  if (std::strcmp(which, "-mprint-devices") == 0) {
    // 7 asks for all three DEVLIST bits, and 3 below for the two VYK ones. Each branch relies on
    // msg_exit not returning, or the full listing would follow.
    printDeviceList(getDeviceList(7), true);
    msg_exit(0);
  }
  if (std::strcmp(which, "-mprint-vyk-devices") == 0) {
    printDeviceList(getDeviceList(3), true);
    msg_exit(0);
  }
  // Fetched before anything is printed, so that a warning about deviceSupport.xml is issued ahead
  // of the listing and not in the middle of it.
  DeviceList list = getDeviceList(7);
  std::printf("\nThe following options are VYK10/12/14/16/18 target specific:\n\n");
  option_printRows(d, OPT_TARGET);
  std::string gcc = getDriverPath(DRV_WEQGCC);
  FILE *f = nullptr;
  {
    // The block limits the redirection to the start of the child, which keeps the descriptor it
    // inherited while this program gets its own standard error back.
    QuietStderr quiet;
    if (!gcc.empty()) f = osdep_popen_command(gcc.c_str(), "--target-help", nullptr);
  }
  if (f) {
    bool printing = false, headed = false;
    for (const std::string &line : captureLines(f)) {
      // Copies the sections between a "The following" line and an "Assembler" line, leaving out
      // both marker lines. The flag can switch on again for a later section, but the WEQ heading
      // is printed once, and only if there is a line to show under it.
      if (line.compare(0, 13, "The following") == 0) {
        printing = true;
        continue;
      }
      if (!printing) continue;
      if (line.compare(0, 9, "Assembler") == 0) {
        printing = false;
        continue;
      }
      if (!headed) {
        std::printf("\nThe following options are WEQ target specific:\n\n");
        headed = true;
      }
      std::printf("%s\n", line.c_str());
    }
    osdep_pclose(f);
  }
  std::printf("Known device names:\n");
  printDeviceList(list, false);
  msg_exit(0);
}
