/* Stand-in for the runtime's header, for checking generated tables. */
typedef struct
{
	USB_CONST unsigned char *		device,
				* USB_CONST *	configurations,
				* USB_CONST *	strings;
	USB_CONST unsigned short*		conf_sizes;
	unsigned char				conf_cnt, string_cnt;
}	USB_descriptor_table;
