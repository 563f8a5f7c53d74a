/*
 * Opens a Vulkan instance and device on RADV forced to one chip family, so pipelines can be
 * compiled and the compiler's statistics read without a GPU. open points the loader at the driver,
 * picks the AMD device whose name holds the family, checks for the pipeline-executable-properties
 * extension, records the driver string, creates the device with that feature and loads the two
 * statistics functions. The destructor frees whatever open created.
 */
#include "null_device.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvo::gpucost {

namespace {

constexpr uint32_t kAmdVendor = 0x1002;
// Debian's RADV manifest. Pointing the loader at it alone spares loading llvmpipe's Vulkan
// driver (and LLVM) in every process.
const char* const kRadvManifest = "/usr/share/vulkan/icd.d/radeon_icd.x86_64.json";

// The unsigned char cast keeps std::toupper's argument in range for bytes above 127; the family is
// matched against device names in upper case.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The usual two-call enumeration: the first call gives the count, and the second fills a vector of
// that size.
bool hasExtension(VkPhysicalDevice physical, const char* name) {
    uint32_t count = 0;
    vkEnumerateDeviceExtensionProperties(physical, nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> extensions(count);
    vkEnumerateDeviceExtensionProperties(physical, nullptr, &count, extensions.data());
    for (const VkExtensionProperties& e : extensions)
        if (std::strcmp(e.extensionName, name) == 0) return true;
    return false;
}

// RADV keeps a small block of its own for each device it opens, reachable only from the driver's
// globals; when the loader unloads the driver at the instance's end the blocks are lost, and a
// leak check at exit reports them. Kept loaded for the process, as a process keeps its GL driver,
// they stay reachable.
void keepDriverLoaded() { dlopen("libvulkan_radeon.so", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE); }

}  // namespace

// The device goes before the instance it came from; either handle may still be null after a failed
// open.
NullDevice::~NullDevice() {
    if (device_) vkDestroyDevice(device_, nullptr);
    if (instance_) vkDestroyInstance(instance_, nullptr);
}

bool NullDevice::open(const std::string& family, std::string* error) {
    // RADV reads the family when the loader enumerates its devices, so each instance may ask
    // for another one.
    setenv("RADV_FORCE_FAMILY", family.c_str(), 1);
    // Only when neither loader variable names drivers already, and only when the manifest file can
    // be opened; otherwise the loader searches as it normally does.
    if (!std::getenv("VK_ICD_FILENAMES") && !std::getenv("VK_DRIVER_FILES")) {
        FILE* manifest = std::fopen(kRadvManifest, "r");
        if (manifest) {
            std::fclose(manifest);
            setenv("VK_ICD_FILENAMES", kRadvManifest, 1);
        }
    }

    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = "orvo-gpu-cost";
    // Version 1.1 makes vkGetPhysicalDeviceProperties2, used below, part of the core API.
    app.apiVersion = VK_API_VERSION_1_1;
    VkInstanceCreateInfo instanceInfo{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    instanceInfo.pApplicationInfo = &app;
    if (vkCreateInstance(&instanceInfo, nullptr, &instance_) != VK_SUCCESS) {
        *error = "no Vulkan instance (install mesa-vulkan-drivers and libvulkan1: scripts/setup.sh)";
        return false;
    }
    // RTLD_NOLOAD only pins a library that the instance has already loaded; if the driver is not
    // loaded, the call loads nothing.
    keepDriverLoaded();

    uint32_t count = 0;
    vkEnumeratePhysicalDevices(instance_, &count, nullptr);
    std::vector<VkPhysicalDevice> physicals(count);
    vkEnumeratePhysicalDevices(instance_, &count, physicals.data());
    VkPhysicalDevice chosen = VK_NULL_HANDLE;
    const std::string wanted = upper(family);
    // No break, so when more than one device matches, the last one is chosen and names
    // deviceName_.
    for (VkPhysicalDevice physical : physicals) {
        VkPhysicalDeviceProperties properties;
        vkGetPhysicalDeviceProperties(physical, &properties);
        // The name test is a substring search, so "NAVI21" matches any device name that contains
        // it.
        if (properties.vendorID != kAmdVendor || !std::strstr(properties.deviceName, wanted.c_str())) continue;
        chosen = physical;
        deviceName_ = properties.deviceName;
    }
    if (!chosen) {
        *error = "RADV offers no null device for family " + family +
                 " (RADV_FORCE_FAMILY; install mesa-vulkan-drivers: scripts/setup.sh)";
        return false;
    }
    if (!hasExtension(chosen, VK_KHR_PIPELINE_EXECUTABLE_PROPERTIES_EXTENSION_NAME)) {
        *error = deviceName_ + " does not report compiler statistics (" +
                 VK_KHR_PIPELINE_EXECUTABLE_PROPERTIES_EXTENSION_NAME + ")";
        return false;
    }
    // The driver properties come back through the pNext chain; driverInfo_ joins the driver's name
    // and its info string with one space.
    VkPhysicalDeviceDriverProperties driver{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES};
    VkPhysicalDeviceProperties2 properties2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
    properties2.pNext = &driver;
    vkGetPhysicalDeviceProperties2(chosen, &properties2);
    driverInfo_ = std::string(driver.driverName) + " " + driver.driverInfo;

    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queue{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    // Device creation needs at least one queue, so one queue of family 0 is requested.
    queue.queueFamilyIndex = 0;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;
    VkPhysicalDevicePipelineExecutablePropertiesFeaturesKHR statistics{
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PIPELINE_EXECUTABLE_PROPERTIES_FEATURES_KHR};
    // The statistics queries are valid only with this feature enabled at device creation.
    statistics.pipelineExecutableInfo = VK_TRUE;
    const char* extensions[] = {VK_KHR_PIPELINE_EXECUTABLE_PROPERTIES_EXTENSION_NAME};
    VkDeviceCreateInfo deviceInfo{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    deviceInfo.pNext = &statistics;
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queue;
    deviceInfo.enabledExtensionCount = 1;
    deviceInfo.ppEnabledExtensionNames = extensions;
    if (vkCreateDevice(chosen, &deviceInfo, nullptr, &device_) != VK_SUCCESS) {
        *error = "could not create a device on " + deviceName_;
        return false;
    }
    // Extension functions are fetched through the device. Both are required before compilePipeline
    // can read figures from this device.
    getExecutableProperties = reinterpret_cast<PFN_vkGetPipelineExecutablePropertiesKHR>(
        vkGetDeviceProcAddr(device_, "vkGetPipelineExecutablePropertiesKHR"));
    getExecutableStatistics = reinterpret_cast<PFN_vkGetPipelineExecutableStatisticsKHR>(
        vkGetDeviceProcAddr(device_, "vkGetPipelineExecutableStatisticsKHR"));
    if (!getExecutableProperties || !getExecutableStatistics) {
        *error = deviceName_ + " has no entry points for its compiler statistics";
        return false;
    }
    return true;
}

}  // namespace orvo::gpucost
