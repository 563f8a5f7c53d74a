// A Vulkan device on Mesa's RADV driver with no GPU behind it ("null hardware"): it compiles
// pipelines with the ACO compiler exactly as for the chosen AMD chip and reports the compiler's
// statistics, which is all this benchmark asks of it.
#pragma once

#include <vulkan/vulkan.h>

#include <string>

namespace orvo::gpucost {

class NullDevice {
public:
    NullDevice() = default;
    ~NullDevice();
    NullDevice(const NullDevice&) = delete;
    NullDevice& operator=(const NullDevice&) = delete;

    // Opens the null device for a RADV family name ("navi21", "gfx1100", "polaris10"). False
    // with a message that says what is missing when the driver, the family or the statistics
    // extension is not there.
    bool open(const std::string& family, std::string* error);

    VkDevice device() const { return device_; }
    // "RADV NAVI21" and "Mesa 22.3.6" as the driver names them.
    const std::string& deviceName() const { return deviceName_; }
    const std::string& driverInfo() const { return driverInfo_; }

    PFN_vkGetPipelineExecutablePropertiesKHR getExecutableProperties = nullptr;
    PFN_vkGetPipelineExecutableStatisticsKHR getExecutableStatistics = nullptr;

private:
    VkInstance instance_ = VK_NULL_HANDLE;
    VkDevice device_ = VK_NULL_HANDLE;
    std::string deviceName_;
    std::string driverInfo_;
};

}  // namespace orvo::gpucost
