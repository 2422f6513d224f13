/*
 * Checks how the system's mounts table becomes the list of volumes offered to the user. The first
 * two tests feed in text and entries by hand to pin down parsing, filtering and classification.
 * The others read the real mounts of the machine and open, or fill, what they find. The RAM disk
 * test needs the right to create a mount namespace and is skipped where that is refused.
 */
#include "base/volume_list.h"

#include <sched.h>
#include <sys/mount.h>

#include <gtest/gtest.h>

#include <string>

#include "base/error.h"
#include "base/file_item.h"
#include "base/pstring.h"
#include "tests/support/child_process.h"
#include "tests/support/raised_code.h"
#include "tests/support/temp_folder.h"

namespace tandrel {
namespace {

// The table writes special characters as a backslash and three octal digits: 040 is a space, 011 a
// tab and 134 a backslash. Decoding has to come after splitting on spaces, or "my share" would
// break into two fields. The one-word line and the blank line yield no entry, and the last line
// counts without a newline, so seven lines give five mounts.
TEST(VolumeList, ParsesTheMountsTable) {
  const std::vector<MountEntry> mounts = ParseMounts(
      "/dev/vda / ext4 rw,relatime 0 0\n"
      "proc /proc proc rw 0 0\n"
      "//server/share /mnt/my\\040share cifs rw 0 0\n"
      "tab\\011dev /a\\134b tmpfs rw 0 0\n"
      "broken-line\n"
      "\n"
      "last /x vfat rw 0 0");
  ASSERT_EQ(mounts.size(), 5u);
  EXPECT_EQ(mounts[0].source, "/dev/vda");
  EXPECT_EQ(mounts[0].mountPoint, "/");
  EXPECT_EQ(mounts[0].type, "ext4");
  EXPECT_EQ(mounts[2].mountPoint, "/mnt/my share");
  EXPECT_EQ(mounts[3].source, "tab\tdev");
  EXPECT_EQ(mounts[3].mountPoint, "/a\\b");
  EXPECT_EQ(mounts[4].mountPoint, "/x");
}

// Either the type or the place can exclude a mount: cgroup2 is left out even at /elsewhere, while
// tmpfs is listed at /tmp but not at /dev/shm. The kind is worked out separately and is defined
// for unlisted mounts too. Under /media the file system still matters, as iso9660 makes a CD-ROM
// and vfat a removable disk.
TEST(VolumeList, WhichMountsAreListedAndTheirKinds) {
  struct Case {
    MountEntry mount;
    bool listed;
    uint32_t kind;
  } cases[] = {
      {{"/dev/vda", "/", "ext4"}, true, VolumeKindFixed},
      {{"overlay", "/", "overlay"}, true, VolumeKindOther},
      {{"tmpfs", "/tmp", "tmpfs"}, true, VolumeKindRamDisk},
      {{"server:/export", "/net/home", "nfs4"}, true, VolumeKindNetwork},
      {{"//nas/music", "/mnt/music", "cifs"}, true, VolumeKindNetwork},
      {{"/dev/sr0", "/media/cd", "iso9660"}, true, VolumeKindCdRom},
      {{"/dev/sdb1", "/media/user/STICK", "vfat"}, true, VolumeKindRemovable},
      {{"/dev/sdc1", "/run/media/user/DISK", "exfat"}, true, VolumeKindRemovable},
      {{"proc", "/proc", "proc"}, false, VolumeKindOther},
      {{"sysfs", "/sys", "sysfs"}, false, VolumeKindOther},
      {{"cgroup", "/sys/fs/cgroup/cpu", "cgroup"}, false, VolumeKindOther},
      {{"cgroup2", "/elsewhere", "cgroup2"}, false, VolumeKindOther},
      {{"tmpfs", "/dev/shm", "tmpfs"}, false, VolumeKindRamDisk},
      {{"tmpfs", "/run/user/1000", "tmpfs"}, false, VolumeKindRamDisk},
      {{"/dev/loop3", "/snap/core/1", "squashfs"}, false, VolumeKindFixed},
      {{"devpts", "/dev/pts", "devpts"}, false, VolumeKindOther},
      {{"x", "relative", "ext4"}, false, VolumeKindOther},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsListedMount(c.mount), c.listed) << c.mount.mountPoint << " " << c.mount.type;
    EXPECT_EQ(VolumeKindCode(c.mount), c.kind) << c.mount.mountPoint << " " << c.mount.type;
  }
}

TEST(VolumeList, TheRootIsAVolumeThatOpens) {
  size_t size = 0;
  MemBlock block = VolumeList(&size);
  ASSERT_TRUE(block);
  EXPECT_GT(size, 8u);
  const FileInfo* records = FileListRecords(block.get());
  bool sawRoot = false;
  for (uint32_t i = 0; i < FileListCount(block.get()); ++i) {
    const FileInfo& record = records[i];
    const std::string name(PStringView(record.name));
    EXPECT_EQ(record.reserved1[0], VolumeRecordMark);
    EXPECT_EQ(record.typeName[0], 0);
    EXPECT_LE(VolumeUsed(record), VolumeCapacity(record));
    EXPECT_GE(record.location, FileLocationVolumeBase);
    // rfind with position 0 returns 0 only when the name starts with the prefix, so these checks
    // exclude system mounts without searching the whole name.
    EXPECT_NE(name.rfind("/proc", 0), 0u);
    EXPECT_NE(name.rfind("/sys", 0), 0u);
    EXPECT_NE(name.rfind("/dev", 0), 0u);
    if (name != "/") continue;
    sawRoot = true;
    EXPECT_GT(VolumeCapacity(record), 0u);
    // The location number alone is enough to open the volume; no name is passed.
    FileItem* root = FolderOpen(record.location, nullptr, 0, nullptr, FileFlagRead);
    EXPECT_EQ(FileItemNativePath(root), "/");
    FileClose(root);
    // The number keeps naming the same mount point in a later list.
    MemBlock again = VolumeList(nullptr);
    // Stays false if the root is absent from the second list, so a vanished volume fails the check
    // just as a renumbered one does.
    bool same = false;
    for (uint32_t j = 0; j < FileListCount(again.get()); ++j) {
      const FileInfo& later = FileListRecords(again.get())[j];
      if (PStringView(later.name) == "/") same = later.location == record.location;
    }
    EXPECT_TRUE(same);
  }
  EXPECT_TRUE(sawRoot);
  // A volume number that names nothing raises an error, so callers do not get a null folder back.
  EXPECT_EQ(testing::RaisedCode([] { FolderOpen(FileLocationVolume(255), nullptr, 0, nullptr, 1); }),
            ErrFsNoSuchFolder);
}

// A 64 KiB RAM disk in a mount namespace of a child: it is listed as a RAM disk of
// its size, and writing more than it holds reports the full volume.
TEST(VolumeList, TinyRamDiskFillsUp) {
  testing::TempFolder temp;
  const std::string point = temp.PathOf("tiny");
  // The mount point has to exist before the child mounts over it.
  ASSERT_TRUE(temp.MakeFolder("tiny"));
  const int result = testing::RunInChild([&]() -> int {
    // Done in a child because unshare changes the calling process for good, and the test program
    // must keep its own view of the mounts. 77 stands for "not permitted here" and becomes a skip
    // below.
    if (unshare(CLONE_NEWNS) != 0) return 77;
    // A new namespace may still share mount events with the old one. Making the whole tree private
    // keeps the RAM disk from appearing outside the child.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
    if (mount("tandrel-tiny", point.c_str(), "tmpfs", 0, "size=64k") != 0) return 77;
    MemBlock list = VolumeList(nullptr);
    bool listed = false;
    for (uint32_t i = 0; i < FileListCount(list.get()); ++i) {
      const FileInfo& record = FileListRecords(list.get())[i];
      if (PStringView(record.name) != point) continue;
      listed = VolumeKind(record) == VolumeKindRamDisk && VolumeCapacity(record) == 65536;
    }
    if (!listed) return 1;
    FileItem* here = FileOpenNativePath(point, 1, nullptr, nullptr);
    FileItem* file = FileCreate(FileLocationOf(here), nullptr, 0, PString::From("big").Ref(),
                                PString::From("data").Ref(), FileFlagWrite, 0666);
    // 1 MiB is sixteen times what the disk holds, so neither write can fit.
    const size_t size = 1 << 20;
    if (testing::RaisedCode([&] { FileWriteAll(file, MemBlockAllocateZero(size), size); }) != ErrFsVolumeFull) {
      return 2;
    }
    // The same limit is tried through the second way of writing. The distinct return values 1, 2
    // and 3 tell the parent which step failed, as the child reports by its result alone.
    if (testing::RaisedCode([&] { FileWrite(file, 0, std::string(size, 'x').data(), size); }) != ErrFsVolumeFull) {
      return 3;
    }
    FileClose(file);
    FileClose(here);
    umount(point.c_str());
    return 0;
  });
  // GTEST_SKIP returns from the test, so the check for 0 below is not reached with 77.
  if (result == 77) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace tandrel
