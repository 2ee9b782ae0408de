#ifndef USB_CONST
#define	USB_CONST	const
#endif


#include	<jrusb.h>

/* This structure is defined in jrusb.h, here for reference only

typedef struct
{
	USB_CONST unsigned char *				device,
							* USB_CONST *	configurations,
							* USB_CONST *	strings;
	USB_CONST unsigned short*				conf_sizes;
	unsigned char							conf_cnt, string_cnt;
}	USB_descriptor_table;
*/

// USB Device "pad"

static USB_CONST unsigned char pad_data[] = {
	18, 1,			// 18 byte device descriptor 
	0x0A, 0x01,		// USB version
	0xFF,0x01,0x02,		// class,subclass,protocol
	8,			// max packet size
	0xD8, 0x04,		// Vendor ID: 0x4D8/1240
	0x34, 0x12,		// Product ID: 0x1234/4660
	0x02, 0x01,		// Product release: 0x102/258
	1,			// manufacturer: "Widget Works"
	2,			// product: "Game pad"
	3,			// serial: "A1"
	2,			// number of configurations

	// Configuration 1

		9, 2,		// 9 byte configuration descriptor 
		0x32, 0x00,	// total size of conf/interface/endpoint descriptors = 50
		2,		// number of interfaces in this configuration
		1,		// configuration identifier
		4,		// configuration name: "Default"
		0xE0,		// attributes: Wakeup=yes; self powered
		0x32,		// power=100mA

		// Interface 0
			9, 4,		// 9 byte interface descriptor 
			0,		// interface identifier
			0,		// alternate identifier
			2,		// number of endpoints
			0x03,0x00,0x00,	// class,subclass,protocol
			5,		// interface name: "Buttons"
			// Endpoint 1
				7, 5,		// 7 byte endpoint descriptor 
				0x81,		// Endpoint number (in)
				0x03,		// interrupt
				0x08, 0x00,	// Max packet size 8
				10,		// Latency/polling interval
			// Endpoint 2
				7, 5,		// 7 byte endpoint descriptor 
				0x02,		// Endpoint number (out)
				0x00,		// control
				0x10, 0x00,	// Max packet size 16
				0,		// Latency/polling interval
		// Interface 1
			9, 4,		// 9 byte interface descriptor 
			1,		// interface identifier
			0,		// alternate identifier
			0,		// number of endpoints
			0xFE,0x01,0x00,	// class,subclass,protocol
			6,		// interface name: "Firmware"

			// Function descriptor
				9, 0x21,	// length and type
			0x0B, 0xFF, 0x01, 0x08, 0x00, 0x01, 0x01, 

	// Configuration 2

		9, 2,		// 9 byte configuration descriptor 
		0x20, 0x00,	// total size of conf/interface/endpoint descriptors = 32
		1,		// number of interfaces in this configuration
		2,		// configuration identifier
		4,		// configuration name: "Default"
		0x80,		// attributes: Wakeup=no; bus powered
		0x33,		// power=102mA

		// Interface 2
			9, 4,		// 9 byte interface descriptor 
			2,		// interface identifier
			0,		// alternate identifier
			2,		// number of endpoints
			0x00,0x00,0x00,	// class,subclass,protocol
			7,		// interface name: "Audio"
			// Endpoint 3
				7, 5,		// 7 byte endpoint descriptor 
				0x83,		// Endpoint number (in)
				0x01,		// isosynchronous
				0xFF, 0x03,	// Max packet size 1023
				1,		// Latency/polling interval
			// Endpoint 4
				7, 5,		// 7 byte endpoint descriptor 
				0x04,		// Endpoint number (out)
				0x01,		// isosynchronous
				0x00, 0x02,	// Max packet size 512
				0,		// Latency/polling interval
	// string descriptor 0: language ids
	4, 3, 9, 4,
	// string descriptor 1: "Widget Works"
	26, 3, 87, 0, 105, 0, 100, 0, 103, 0, 101, 0, 116, 0, 32, 0, 87, 0, 111, 0, 114, 0, 107, 0, 115, 0, 
	// string descriptor 2: "Game pad"
	18, 3, 71, 0, 97, 0, 109, 0, 101, 0, 32, 0, 112, 0, 97, 0, 100, 0, 
	// string descriptor 3: "A1"
	6, 3, 65, 0, 49, 0, 
	// string descriptor 4: "Default"
	16, 3, 68, 0, 101, 0, 102, 0, 97, 0, 117, 0, 108, 0, 116, 0, 
	// string descriptor 5: "Buttons"
	16, 3, 66, 0, 117, 0, 116, 0, 116, 0, 111, 0, 110, 0, 115, 0, 
	// string descriptor 6: "Firmware"
	18, 3, 70, 0, 105, 0, 114, 0, 109, 0, 119, 0, 97, 0, 114, 0, 101, 0, 
	// string descriptor 7: "Audio"
	12, 3, 65, 0, 117, 0, 100, 0, 105, 0, 111, 0, 

};
// sizeof table above should be 216

// Access tables for this device

static USB_CONST unsigned char * USB_CONST	pad_configurations[] =
{
	pad_data+18,
	pad_data+68,
};

static USB_CONST unsigned short pad_conf_sizes[] =
{
	50,
	32,
};

static USB_CONST unsigned char * USB_CONST	pad_strings[] =
{
	pad_data+100,
	pad_data+104,
	pad_data+130,
	pad_data+148,
	pad_data+154,
	pad_data+170,
	pad_data+186,
	pad_data+204,
};
USB_CONST USB_descriptor_table	pad_table =
{
	pad_data,
	pad_configurations,
	pad_strings,
	pad_conf_sizes,	2, 8,
};
// USB Device "probe"

static USB_CONST unsigned char probe_data[] = {
	18, 1,			// 18 byte device descriptor 
	0x00, 0x00,		// USB version
	0x00,0x00,0x00,		// class,subclass,protocol
	64,			// max packet size
	0x00, 0x00,		// Vendor ID: 0x0/0
	0x00, 0x00,		// Product ID: 0x0/0
	0x00, 0x00,		// Product release: 0x0/0
	0,			// manufacturer: ""
	1,			// product: "Probe"
	4,			// serial: "SN-0001"
	1,			// number of configurations

	// Configuration 1

		9, 2,		// 9 byte configuration descriptor 
		0x12, 0x00,	// total size of conf/interface/endpoint descriptors = 18
		1,		// number of interfaces in this configuration
		1,		// configuration identifier
		2,		// configuration name: "Debug"
		0x80,		// attributes: Wakeup=no; bus powered
		0xFA,		// power=500mA

		// Interface 0
			9, 4,		// 9 byte interface descriptor 
			0,		// interface identifier
			0,		// alternate identifier
			0,		// number of endpoints
			0x00,0x00,0x00,	// class,subclass,protocol
			3,		// interface name: "Link"
	// string descriptor 0: language ids
	4, 3, 9, 4,
	// string descriptor 1: "Probe"
	12, 3, 80, 0, 114, 0, 111, 0, 98, 0, 101, 0, 
	// string descriptor 2: "Debug"
	12, 3, 68, 0, 101, 0, 98, 0, 117, 0, 103, 0, 
	// string descriptor 3: "Link"
	10, 3, 76, 0, 105, 0, 110, 0, 107, 0, 
	// string descriptor 4: "SN-0001"
	16, 3, 83, 0, 78, 0, 45, 0, 48, 0, 48, 0, 48, 0, 49, 0, 

};
// sizeof table above should be 90

// Access tables for this device

static USB_CONST unsigned char * USB_CONST	probe_configurations[] =
{
	probe_data+18,
};

static USB_CONST unsigned short probe_conf_sizes[] =
{
	18,
};

static USB_CONST unsigned char * USB_CONST	probe_strings[] =
{
	probe_data+36,
	probe_data+40,
	probe_data+52,
	probe_data+64,
	probe_data+74,
};
USB_CONST USB_descriptor_table	probe_table =
{
	probe_data,
	probe_configurations,
	probe_strings,
	probe_conf_sizes,	1, 5,
};
